#pragma once
/// A smooth curve through authored control points, sampled by fraction of arc length.
///
/// The curve is a Catmull-Rom spline (centripetal by default) cut into short pieces. Building it
/// once measures every piece, wraps each in a capsule and files the pieces in a ground-plan grid,
/// so that evaluating at a percent, travelling a distance and projecting a point (the exact,
/// global nearest point) are all cheap and allocation-free.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/math/Math.h"
#include "engine/spline/SplinePoint.h"
#include "engine/spline/SplineSample.h"

namespace rk {

class Spline {
 public:
  Spline() = default;
  explicit Spline(std::vector<SplinePoint> points, bool closed = false,
                  SplineType type = SplineType::Centripetal);

  /// Replaces the control points and rebuilds the arc-length table and the search tree.
  void SetPoints(std::vector<SplinePoint> points, bool closed = false,
                 SplineType type = SplineType::Centripetal);
  /// The up direction a level road leans away from (world up unless the spline is placed in a
  /// tilted frame). Rebuilds when it changes.
  void SetReferenceUp(const Vec3& up);

  [[nodiscard]] const std::vector<SplinePoint>& points() const { return points_; }
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] SplineType type() const { return type_; }
  [[nodiscard]] const Vec3& referenceUp() const { return referenceUp_; }
  /// Changes each time the curve is rebuilt, so caches built from it can tell they are stale.
  [[nodiscard]] std::uint64_t version() const { return version_; }
  /// Nothing to sample: fewer than one control point.
  [[nodiscard]] bool empty() const { return points_.empty(); }

  /// Total arc length in world units.
  [[nodiscard]] float length() const { return static_cast<float>(length_); }
  [[nodiscard]] double lengthPrecise() const { return length_; }

  [[nodiscard]] SplineSample Evaluate(double percent) const;
  [[nodiscard]] Vec3 EvaluatePosition(double percent) const;
  /// Nearest point of the curve to `point` among percents in [from, to]. On a closed spline a
  /// range with from > to wraps through the end; on an open one the ends are swapped.
  [[nodiscard]] SplineSample Project(const Vec3& point, double from = 0.0, double to = 1.0) const;
  /// Percent reached by walking `distance` world units along the curve from `fromPercent`.
  /// Clamped to 0..1 on an open spline, wrapped round on a closed one.
  [[nodiscard]] double Travel(double fromPercent, float distance,
                              Direction direction = Direction::Forward) const;
  /// Arc length between two percents (order does not matter).
  [[nodiscard]] float CalculateLength(double from = 0.0, double to = 1.0) const;

  /// Distance from the start in world units for a percent, and back.
  [[nodiscard]] double PercentToDistance(double percent) const;
  [[nodiscard]] double DistanceToPercent(double distance) const;

  /// Number of short pieces the curve is cut into (for tests and diagnostics).
  [[nodiscard]] std::size_t pieceCount() const { return pieces_.size(); }

 private:
  using DVec3 = glm::dvec3;

  /// One short stretch of the curve as a cubic in its own parameter t in 0..1.
  struct Piece {
    DVec3 a0, a1, a2, a3;   ///< p(t) = a0 + a1 t + a2 t^2 + a3 t^3
    double s0 = 0;          ///< arc length from the start of the spline to t = 0
    double len = 0;         ///< arc length of the piece
    double u0 = 0, du = 0;  ///< the segment parameter at t = 0 and its growth over the piece
    int segment = 0;
  };
  /// Scalars that ride along the curve (roll and width), as cubics in the segment parameter.
  struct Segment {
    double roll[4] = {};
    double size[4] = {};
  };
  /// A capsule round a piece: the chord from its start to its end, fattened by the most the
  /// piece strays from it. The distance to it never exceeds the distance to the piece.
  struct PieceBound {
    Vec3 a;
    float bulge = 0;
    Vec3 ab;
    float invLength2 = 0;  ///< 1 / |ab|^2, or 0 for a piece of no length
  };
  struct Box {
    Vec3 lo, hi;
  };
  /// A run of consecutive pieces, first..last inclusive.
  struct Run {
    int first, last;
  };
  struct Location {
    int piece = 0;
    double t = 0;
  };
  /// Best candidate found while searching.
  struct Nearest {
    double dist2;
    int piece;
    double t;
  };
  /// The pieces a search may look at, and where the range cuts its end pieces. Where a cut
  /// falls inside its piece is worked out only if the search solves that piece.
  struct Range {
    int firstPiece;
    int lastPiece;
    double fromDistance;
    double toDistance;
    mutable double firstT = -1.0;  ///< below zero until measured
    mutable double lastT = -1.0;
  };

  void Build();
  /// A curve of one point: a single piece of no length.
  void BuildSinglePoint(const SplinePoint& p);
  /// Cuts segment `segment`, the cubic c[0] + c[1] u + c[2] u^2 + c[3] u^3 over u in 0..1, into
  /// `count` pieces, appended with their arc lengths.
  void AddPieces(int segment, const std::array<DVec3, 4>& c, int count);
  void BuildSearch();
  [[nodiscard]] Location Locate(double distance) const;
  /// The piece Locate(distance) lands in, without finding the place inside it.
  [[nodiscard]] int PieceAt(double distance) const;
  [[nodiscard]] double DistanceAt(const Location& loc) const;
  [[nodiscard]] static double PieceArcLength(const Piece& p, double t);
  /// The sample at a location; its percent is measured only when asked for.
  [[nodiscard]] SplineSample SampleAt(const Location& loc, bool measurePercent) const;
  [[nodiscard]] Range MakeRange(double fromDistance, double toDistance) const;
  void Search(const DVec3& point, const Range& range, Nearest& best) const;
  [[nodiscard]] bool SearchGrid(const DVec3& point, const Vec3& pointF, const Range& range, Nearest& best) const;
  void SearchRun(const DVec3& point, const Vec3& pointF, Run run, const Range& range, Nearest& best) const;
  void SolvePiece(const DVec3& point, int piece, const Range& range, Nearest& best) const;
  [[nodiscard]] double ClampPercent(double percent) const;

  std::vector<SplinePoint> points_;
  bool closed_ = false;
  SplineType type_ = SplineType::Centripetal;
  Vec3 referenceUp_ = Vec::Up;

  std::vector<Segment> segments_;
  std::vector<Piece> pieces_;
  std::vector<double> pieceStart_;  ///< pieces_[i].s0, packed for the binary search
  std::vector<PieceBound> bounds_;
  std::vector<Box> chunks_;  ///< each box holds `chunkSize_` consecutive pieces
  int chunkSize_ = 16;
  /// Ground-plan grid: each cell lists the runs of pieces that come within `reach` of it, so
  /// a point near the road only looks at the few pieces around it.
  struct Grid {
    float minX = 0, minZ = 0, cell = 1, reach = 0;
    int nx = 0, nz = 0;
    std::vector<int> start;  ///< cell c owns runs[start[c] .. start[c + 1])
    std::vector<Run> runs;
  } grid_;
  double length_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace rk
