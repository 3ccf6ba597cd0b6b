#include "engine/spline/Spline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace rk {

namespace {

using DVec3 = glm::dvec3;

/// Longest stretch of curve one piece may cover. Short pieces keep the bounding boxes tight and
/// the per-piece nearest-point solve to a couple of Newton steps.
constexpr double kMaxPieceLength = 3.0;
/// Most a piece may turn, in radians, so that its distance function stays well behaved.
constexpr double kMaxPieceTurn = 0.35;
constexpr int kMaxPiecesPerSegment = 4096;
/// Control points closer than this are one point: the curve cannot pass through both with a
/// defined direction.
constexpr double kCoincident = 1e-6;
/// Far from the road the search falls back to a scan of runs of consecutive pieces.
constexpr int kMinChunkPieces = 16;
constexpr int kMaxChunks = 256;
/// Any piece nearer than this to a point is listed in the point's grid cell. Karts stay well
/// within it of the centre line while they are on the road.
constexpr float kGridReach = 10.0f;
constexpr float kMinGridCell = 4.0f;
constexpr double kMaxGridCells = 1 << 16;

// Five-point Gauss-Legendre rule on [0, 1]: exact for polynomials up to degree 9, and the speed
// along a short cubic piece is very nearly one.
constexpr std::array<double, 5> kGaussX = {0.04691007703066800, 0.23076534494715845, 0.5,
                                           0.76923465505284155, 0.95308992296933200};
constexpr std::array<double, 5> kGaussW = {0.11846344252809454, 0.23931433524968324,
                                           0.28444444444444444, 0.23931433524968324,
                                           0.11846344252809454};

DVec3 ToD(const Vec3& v) { return DVec3(v.x, v.y, v.z); }
Vec3 ToF(const DVec3& v) { return Vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)); }

double Cubic(const double c[4], double u) { return c[0] + u * (c[1] + u * (c[2] + u * c[3])); }

/// Hermite cubic in power form from end values and end slopes over a unit parameter.
void HermiteCoefficients(double v1, double m1, double v2, double m2, double out[4]) {
  out[0] = v1;
  out[1] = m1;
  out[2] = -3 * v1 - 2 * m1 + 3 * v2 - m2;
  out[3] = 2 * v1 + m1 - 2 * v2 + m2;
}

double Alpha(SplineType type) {
  switch (type) {
    case SplineType::Uniform: return 0.0;
    case SplineType::Chordal: return 1.0;
    case SplineType::Centripetal: break;
  }
  return 0.5;
}

// A count or index from a double, clamped into lo..hi first: NaN (from points that are not
// finite) gives lo, so no conversion ever sees a value an int cannot hold.
int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

/// The points the curve runs through: distinct ones only, as a repeated point would have no
/// direction (nor would a closed curve's last point on its first).
std::vector<SplinePoint> DistinctPoints(const std::vector<SplinePoint>& points, bool closed) {
  std::vector<SplinePoint> pts;
  pts.reserve(points.size());
  for (const SplinePoint& p : points) {
    if (!pts.empty() && glm::distance(ToD(pts.back().position), ToD(p.position)) < kCoincident) continue;
    pts.push_back(p);
  }
  if (closed && pts.size() > 1 &&
      glm::distance(ToD(pts.back().position), ToD(pts.front().position)) < kCoincident)
    pts.pop_back();
  return pts;
}

using SegmentCurve = std::array<DVec3, 4>;  ///< c[0] + c[1] u + c[2] u^2 + c[3] u^3, u in 0..1

/// The velocity of a segment's curve at u.
DVec3 Derivative(const SegmentCurve& c, double u) { return c[1] + u * (2.0 * c[2] + u * 3.0 * c[3]); }

struct SegmentCurves {
  std::vector<SegmentCurve> curves;  ///< one a segment
  std::vector<DVec3> pointTangent;   ///< per unit of segment parameter, at each point
};

/// The Catmull-Rom segments through the points (with knot exponent alpha), as cubics, and the
/// tangents at both ends of every segment.
SegmentCurves CurvesThrough(const std::vector<SplinePoint>& pts, bool loop, double alpha) {
  const int n = static_cast<int>(pts.size());
  auto point = [&](int i) -> DVec3 {
    if (loop) return ToD(pts[static_cast<std::size_t>(((i % n) + n) % n)].position);
    if (i < 0) return 2.0 * ToD(pts[0].position) - ToD(pts[1].position);
    if (i >= n) return 2.0 * ToD(pts[static_cast<std::size_t>(n - 1)].position) - ToD(pts[static_cast<std::size_t>(n - 2)].position);
    return ToD(pts[static_cast<std::size_t>(i)].position);
  };
  auto knot = [&](const DVec3& a, const DVec3& b) {
    return std::max(std::pow(glm::distance(a, b), alpha), 1e-12);
  };
  const int segmentCount = loop ? n : n - 1;
  SegmentCurves out;
  out.curves.resize(static_cast<std::size_t>(segmentCount));
  out.pointTangent.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < segmentCount; ++i) {
    const DVec3 p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
    const double d0 = knot(p0, p1), d1 = knot(p1, p2), d2 = knot(p2, p3);
    const DVec3 m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
    const DVec3 m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
    SegmentCurve& c = out.curves[static_cast<std::size_t>(i)];
    c[0] = p1;
    c[1] = m1;
    c[2] = -3.0 * p1 - 2.0 * m1 + 3.0 * p2 - m2;
    c[3] = 2.0 * p1 + m1 - 2.0 * p2 + m2;
    out.pointTangent[static_cast<std::size_t>(i)] = m1;
    if (!loop && i == segmentCount - 1) out.pointTangent[static_cast<std::size_t>(n - 1)] = m2;
  }
  return out;
}

/// Each point's roll: the authored angle, or the angle that turns the level frame's up onto the
/// authored normal.
std::vector<double> Rolls(const std::vector<SplinePoint>& pts, const std::vector<DVec3>& pointTangent,
                          const Vec3& referenceUp) {
  std::vector<double> roll(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const SplinePoint& p = pts[i];
    roll[i] = p.roll;
    if (!p.normal) continue;
    const Quat level = LookRotation(ToF(pointTangent[i]), referenceUp);
    const Vec3 up = level * Vec::Up, right = level * Vec::Right;
    const Vec3 normal = Normalized(*p.normal);
    if (SqrMagnitude(normal) > 0.0f)
      roll[i] = std::atan2(-static_cast<double>(glm::dot(normal, right)), static_cast<double>(glm::dot(normal, up))) *
                static_cast<double>(kRad2Deg);
  }
  return roll;
}

/// A scalar of the points (roll, width) along segment i as a cubic in the segment parameter.
/// Past an open end it holds its end value instead of extrapolating.
void ScalarCubic(const std::vector<double>& v, bool loop, int i, double out[4]) {
  const int n = static_cast<int>(v.size());
  auto at = [&](int k) {
    if (loop) return v[static_cast<std::size_t>(((k % n) + n) % n)];
    return v[static_cast<std::size_t>(std::clamp(k, 0, n - 1))];
  };
  const double v0 = at(i - 1), v1 = at(i), v2 = at(i + 1), v3 = at(i + 2);
  HermiteCoefficients(v1, (v2 - v0) * 0.5, v2, (v3 - v1) * 0.5, out);
}

/// How many pieces a segment is cut into: from its rough length and turn.
int PieceCount(const SegmentCurve& c) {
  constexpr int kProbe = 32;
  double approxLength = 0, turn = 0;
  DVec3 prevPos = c[0], prevDir = Derivative(c, 0);
  for (int k = 1; k <= kProbe; ++k) {
    const double u = static_cast<double>(k) / kProbe;
    const DVec3 pos = c[0] + u * (c[1] + u * (c[2] + u * c[3]));
    const DVec3 dir = Derivative(c, u);
    approxLength += glm::distance(prevPos, pos);
    const double lp = glm::length(prevDir), ld = glm::length(dir);
    if (lp > 0 && ld > 0) turn += std::acos(std::clamp(glm::dot(prevDir, dir) / (lp * ld), -1.0, 1.0));
    prevPos = pos;
    prevDir = dir;
  }
  return ClampToInt(std::ceil(std::max(approxLength / kMaxPieceLength, turn / kMaxPieceTurn)), 1, kMaxPiecesPerSegment);
}
}  // namespace

Spline::Spline(std::vector<SplinePoint> points, bool closed, SplineType type) {
  SetPoints(std::move(points), closed, type);
}

void Spline::SetPoints(std::vector<SplinePoint> points, bool closed, SplineType type) {
  points_ = std::move(points);
  closed_ = closed;
  type_ = type;
  Build();
}

void Spline::SetReferenceUp(const Vec3& up) {
  const Vec3 n = Normalized(up);
  const Vec3 next = SqrMagnitude(n) > 0.0f ? n : Vec::Up;
  if (next == referenceUp_) return;
  referenceUp_ = next;
  if (!points_.empty()) Build();
}

void Spline::Build() {
  ++version_;
  segments_.clear();
  pieces_.clear();
  pieceStart_.clear();
  bounds_.clear();
  chunks_.clear();
  grid_ = Grid{};
  length_ = 0;

  const std::vector<SplinePoint> pts = DistinctPoints(points_, closed_);
  if (pts.empty()) return;
  if (pts.size() == 1) {
    BuildSinglePoint(pts[0]);
    BuildSearch();
    return;
  }
  const bool loop = closed_ && pts.size() >= 3;
  const SegmentCurves curves = CurvesThrough(pts, loop, Alpha(type_));
  const std::vector<double> roll = Rolls(pts, curves.pointTangent, referenceUp_);
  std::vector<double> size;
  for (const SplinePoint& p : pts) size.push_back(p.size);
  for (std::size_t i = 0; i < curves.curves.size(); ++i) {
    const int segment = static_cast<int>(i);
    Segment seg;
    ScalarCubic(roll, loop, segment, seg.roll);
    ScalarCubic(size, loop, segment, seg.size);
    AddPieces(segment, curves.curves[i], PieceCount(curves.curves[i]));
    segments_.push_back(seg);
  }
  BuildSearch();
}

void Spline::BuildSinglePoint(const SplinePoint& p) {
  Piece piece;
  piece.a0 = ToD(p.position);
  piece.a1 = piece.a2 = piece.a3 = DVec3(0);
  pieces_.push_back(piece);
  Segment seg;
  seg.roll[0] = p.roll;
  seg.size[0] = p.size;
  segments_.push_back(seg);
}

void Spline::AddPieces(int segment, const std::array<DVec3, 4>& c, int count) {
  for (int k = 0; k < count; ++k) {
    const double u0 = static_cast<double>(k) / count;
    const double u1 = k + 1 == count ? 1.0 : static_cast<double>(k + 1) / count;
    const double du = u1 - u0;
    Piece piece;
    piece.u0 = u0;
    piece.du = du;
    piece.segment = segment;
    // The same cubic, re-expressed in the piece's own parameter t = (u - u0) / du.
    piece.a0 = c[0] + u0 * (c[1] + u0 * (c[2] + u0 * c[3]));
    piece.a1 = du * Derivative(c, u0);
    piece.a2 = du * du * (c[2] + 3.0 * u0 * c[3]);
    piece.a3 = du * du * du * c[3];
    if (k + 1 == count) {
      // Land exactly on the next control point so neighbouring pieces meet without a gap.
      const DVec3 end = c[0] + c[1] + c[2] + c[3];
      piece.a3 = end - piece.a0 - piece.a1 - piece.a2;
    }
    piece.s0 = length_;
    piece.len = PieceArcLength(piece, 1.0);
    length_ += piece.len;
    pieces_.push_back(piece);
  }
}

void Spline::BuildSearch() {
  const int count = static_cast<int>(pieces_.size());
  pieceStart_.resize(static_cast<std::size_t>(count));
  bounds_.resize(static_cast<std::size_t>(count));
  // Few enough chunks for the fallback scan to stay short and fit its fixed buffer.
  chunkSize_ = std::max(kMinChunkPieces, (count + kMaxChunks - 1) / kMaxChunks);
  const int chunkCount = (count + chunkSize_ - 1) / chunkSize_;
  constexpr float kFar = std::numeric_limits<float>::max();
  chunks_.assign(static_cast<std::size_t>(chunkCount), Box{Vec3(kFar), Vec3(-kFar)});
  std::vector<Box> extents(static_cast<std::size_t>(count));

  auto distanceToSegment = [](const DVec3& v, const DVec3& a, const DVec3& b) {
    const DVec3 ab = b - a;
    const double l2 = glm::dot(ab, ab);
    const double t = l2 > 0 ? std::clamp(glm::dot(v - a, ab) / l2, 0.0, 1.0) : 0.0;
    return glm::length(v - (a + t * ab));
  };
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Piece& p = pieces_[k];
    pieceStart_[k] = p.s0;
    // The piece lies inside the hull of its Bezier control points; distance to the chord is
    // convex, so the farthest control point bounds how far the piece strays from the chord.
    const DVec3 b0 = p.a0, b1 = p.a0 + p.a1 / 3.0, b2 = p.a0 + (2.0 * p.a1 + p.a2) / 3.0;
    const DVec3 b3 = p.a0 + p.a1 + p.a2 + p.a3;
    const DVec3 lo = glm::min(b0, b3), hi = glm::max(b0, b3);
    const double magnitude = std::max({std::abs(lo.x), std::abs(lo.y), std::abs(lo.z), std::abs(hi.x),
                                       std::abs(hi.y), std::abs(hi.z)});
    // Padded for the float rounding of the capsule and of the point measured against it.
    const double bulge = std::max(distanceToSegment(b1, b0, b3), distanceToSegment(b2, b0, b3)) + 1e-3 +
                         1e-6 * magnitude;
    PieceBound& bound = bounds_[k];
    bound.a = ToF(b0);
    bound.ab = ToF(b3) - bound.a;
    const float l2 = glm::dot(bound.ab, bound.ab);
    bound.invLength2 = l2 > 0 ? 1.0f / l2 : 0.0f;
    bound.bulge = static_cast<float>(bulge);
    const Box box{ToF(lo - bulge), ToF(hi + bulge)};
    extents[k] = box;
    Box& chunk = chunks_[static_cast<std::size_t>(i / chunkSize_)];
    chunk.lo = glm::min(chunk.lo, box.lo);
    chunk.hi = glm::max(chunk.hi, box.hi);
  }
  if (count == 0) return;

  // Ground-plan grid over the whole curve plus the reach.
  Grid& g = grid_;
  float minX = kFar, minZ = kFar, maxX = -kFar, maxZ = -kFar;
  for (const Box& b : extents) {
    minX = std::min(minX, b.lo.x);
    minZ = std::min(minZ, b.lo.z);
    maxX = std::max(maxX, b.hi.x);
    maxZ = std::max(maxZ, b.hi.z);
  }
  g.reach = kGridReach;
  g.minX = minX - g.reach;
  g.minZ = minZ - g.reach;
  const double w = static_cast<double>(maxX - minX) + 2.0 * g.reach;
  const double h = static_cast<double>(maxZ - minZ) + 2.0 * g.reach;
  g.cell = static_cast<float>(std::max<double>(kMinGridCell, std::sqrt(w * h / kMaxGridCells)));
  // w * h / cell^2 is at most kMaxGridCells, so each side fits an int easily.
  g.nx = ClampToInt(std::ceil(w / g.cell), 1, static_cast<int>(kMaxGridCells));
  g.nz = ClampToInt(std::ceil(h / g.cell), 1, static_cast<int>(kMaxGridCells));
  const std::size_t cells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz);
  // Pieces are added in order, so a cell's list grows as runs of consecutive pieces. Two
  // passes: count the runs of every cell, then write them in place.
  std::vector<int> lastAdded(cells, -2);
  g.start.assign(cells + 1, 0);
  std::vector<int> cursor;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (std::size_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
      g.runs.resize(static_cast<std::size_t>(g.start[cells]));
      cursor.assign(g.start.begin(), g.start.end() - 1);
      std::fill(lastAdded.begin(), lastAdded.end(), -2);
    }
    for (int i = 0; i < count; ++i) {
      const Box& b = extents[static_cast<std::size_t>(i)];
      auto cellOf = [&](float v, float origin, int n) {
        return ClampToInt((static_cast<double>(v) - origin) / g.cell, 0, n - 1);
      };
      const int x0 = cellOf(b.lo.x - g.reach, g.minX, g.nx), x1 = cellOf(b.hi.x + g.reach, g.minX, g.nx);
      const int z0 = cellOf(b.lo.z - g.reach, g.minZ, g.nz), z1 = cellOf(b.hi.z + g.reach, g.minZ, g.nz);
      for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
          const std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(x);
          const bool continues = lastAdded[c] == i - 1;
          lastAdded[c] = i;
          if (pass == 0) {
            if (!continues) ++g.start[c + 1];
          } else if (continues) {
            g.runs[static_cast<std::size_t>(cursor[c] - 1)].last = i;
          } else {
            g.runs[static_cast<std::size_t>(cursor[c]++)] = Run{i, i};
          }
        }
      }
    }
  }
}

double Spline::PieceArcLength(const Piece& p, double t) {
  if (t <= 0) return 0;
  double sum = 0;
  for (std::size_t k = 0; k < kGaussX.size(); ++k) {
    const double x = kGaussX[k] * t;
    sum += kGaussW[k] * glm::length(p.a1 + x * (2.0 * p.a2 + x * 3.0 * p.a3));
  }
  return sum * t;
}

int Spline::PieceAt(double distance) const {
  if (pieces_.empty() || distance <= 0) return 0;
  if (distance >= length_) return static_cast<int>(pieces_.size()) - 1;
  const auto it = std::upper_bound(pieceStart_.begin(), pieceStart_.end(), distance);
  return std::max(static_cast<int>(it - pieceStart_.begin()) - 1, 0);
}

Spline::Location Spline::Locate(double distance) const {
  if (pieces_.empty() || distance <= 0) return {0, 0.0};
  if (distance >= length_) return {static_cast<int>(pieces_.size()) - 1, 1.0};
  const int index = PieceAt(distance);
  const Piece& p = pieces_[static_cast<std::size_t>(index)];
  const double target = distance - p.s0;
  if (p.len <= 0) return {std::max(index, 0), 0.0};
  // Newton on the arc length: its derivative is the speed, so this converges in a step or two.
  double t = std::clamp(target / p.len, 0.0, 1.0);
  for (int it2 = 0; it2 < 6; ++it2) {
    const double err = PieceArcLength(p, t) - target;
    if (std::abs(err) < 1e-9) break;
    const double speed = glm::length(p.a1 + t * (2.0 * p.a2 + t * 3.0 * p.a3));
    if (speed <= 0) break;
    t = std::clamp(t - err / speed, 0.0, 1.0);
  }
  return {std::max(index, 0), t};
}

double Spline::DistanceAt(const Location& loc) const {
  const Piece& p = pieces_[static_cast<std::size_t>(loc.piece)];
  return p.s0 + PieceArcLength(p, loc.t);
}

SplineSample Spline::SampleAt(const Location& loc, bool measurePercent) const {
  SplineSample s;
  const Piece& p = pieces_[static_cast<std::size_t>(loc.piece)];
  const double t = loc.t;
  s.position = ToF(p.a0 + t * (p.a1 + t * (p.a2 + t * p.a3)));
  DVec3 d = p.a1 + t * (2.0 * p.a2 + t * 3.0 * p.a3);
  if (glm::dot(d, d) < 1e-24) d = p.a1 + p.a2 + p.a3;  // a stopping point: use the chord
  const double dl = glm::length(d);
  const Vec3 forward = dl > 0 ? ToF(d / dl) : Vec::Forward;

  const Segment& seg = segments_[static_cast<std::size_t>(p.segment)];
  const double u = p.u0 + t * p.du;
  const double roll = Cubic(seg.roll, u) * static_cast<double>(kDeg2Rad);
  s.size = static_cast<float>(Cubic(seg.size, u));

  // The level frame (LookRotation(forward, referenceUp)), then the bank as a roll about forward.
  Vec3 right = glm::cross(referenceUp_, forward);
  const float r2 = glm::dot(right, right);
  if (r2 < 1e-12f) {
    const Quat q = LookRotation(forward, referenceUp_) * AngleAxis(static_cast<float>(roll) * kRad2Deg, Vec::Forward);
    s.rotation = q;
    s.right = q * Vec::Right;
    s.up = q * Vec::Up;
  } else {
    right /= std::sqrt(r2);
    Vec3 up = glm::cross(forward, right);
    if (roll != 0.0) {
      const float c = std::cos(static_cast<float>(roll)), sn = std::sin(static_cast<float>(roll));
      const Vec3 r = c * right + sn * up;
      up = c * up - sn * right;
      right = r;
    }
    s.right = right;
    s.up = up;
    s.rotation = glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
  }
  s.forward = forward;
  if (measurePercent) s.percent = length_ > 0 ? std::clamp(DistanceAt(loc) / length_, 0.0, 1.0) : 0.0;
  return s;
}

double Spline::ClampPercent(double percent) const {
  if (std::isnan(percent)) return 0.0;
  return std::clamp(percent, 0.0, 1.0);
}

double Spline::PercentToDistance(double percent) const { return ClampPercent(percent) * length_; }

double Spline::DistanceToPercent(double distance) const {
  return length_ > 0 ? std::clamp(distance / length_, 0.0, 1.0) : 0.0;
}

SplineSample Spline::Evaluate(double percent) const {
  if (pieces_.empty()) return {};
  const double p = ClampPercent(percent);
  SplineSample s = SampleAt(Locate(p * length_), false);
  s.percent = p;
  return s;
}

Vec3 Spline::EvaluatePosition(double percent) const {
  if (pieces_.empty()) return Vec3(0.0f);
  const Location loc = Locate(ClampPercent(percent) * length_);
  const Piece& p = pieces_[static_cast<std::size_t>(loc.piece)];
  return ToF(p.a0 + loc.t * (p.a1 + loc.t * (p.a2 + loc.t * p.a3)));
}

double Spline::Travel(double fromPercent, float distance, Direction direction) const {
  if (length_ <= 0) return ClampPercent(fromPercent);
  const double step = direction == Direction::Forward ? distance : -static_cast<double>(distance);
  const double s = ClampPercent(fromPercent) * length_ + step;
  if (closed_ && pieces_.size() > 1 && segments_.size() >= 3) {
    double wrapped = std::fmod(s, length_);
    if (wrapped < 0) wrapped += length_;
    return wrapped / length_;
  }
  return std::clamp(s / length_, 0.0, 1.0);
}

float Spline::CalculateLength(double from, double to) const {
  return static_cast<float>(std::abs(ClampPercent(to) - ClampPercent(from)) * length_);
}

Spline::Range Spline::MakeRange(double fromDistance, double toDistance) const {
  return {PieceAt(fromDistance), PieceAt(toDistance), fromDistance, toDistance};
}

SplineSample Spline::Project(const Vec3& point, double from, double to) const {
  if (pieces_.empty()) return {};
  from = ClampPercent(from);
  to = ClampPercent(to);
  const bool wraps = closed_ && from > to;
  if (!wraps && from > to) std::swap(from, to);

  const DVec3 p = ToD(point);
  Nearest best{std::numeric_limits<double>::infinity(), 0, 0.0};
  if (wraps) {
    Search(p, MakeRange(from * length_, length_), best);
    Search(p, MakeRange(0.0, to * length_), best);
  } else {
    Search(p, MakeRange(from * length_, to * length_), best);
  }
  return SampleAt({best.piece, best.t}, true);
}

namespace {

/// Squared distance from p to a box (zero inside it).
inline float BoxDistance2(const Vec3& lo, const Vec3& hi, const Vec3& p) {
  const float dx = std::max(std::max(lo.x - p.x, p.x - hi.x), 0.0f);
  const float dy = std::max(std::max(lo.y - p.y, p.y - hi.y), 0.0f);
  const float dz = std::max(std::max(lo.z - p.z, p.z - hi.z), 0.0f);
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void Spline::Search(const DVec3& point, const Range& range, Nearest& best) const {
  const Vec3 pf = ToF(point);
  if (SearchGrid(point, pf, range, best)) return;

  // Far from the road: bound every run of pieces, then visit the runs nearest first until the
  // best point found is nearer than every bound left.
  const int firstChunk = range.firstPiece / chunkSize_;
  const int lastChunk = range.lastPiece / chunkSize_;
  const int n = lastChunk - firstChunk + 1;
  std::array<float, kMaxChunks> bound;
  for (int k = 0; k < n; ++k) {
    const Box& b = chunks_[static_cast<std::size_t>(firstChunk + k)];
    bound[static_cast<std::size_t>(k)] = BoxDistance2(b.lo, b.hi, pf);
  }
  for (;;) {
    int next = -1;
    float nextBound = std::numeric_limits<float>::infinity();
    for (int k = 0; k < n; ++k) {
      if (bound[static_cast<std::size_t>(k)] < nextBound) {
        nextBound = bound[static_cast<std::size_t>(k)];
        next = k;
      }
    }
    if (next < 0 || static_cast<double>(nextBound) >= best.dist2) break;
    bound[static_cast<std::size_t>(next)] = std::numeric_limits<float>::infinity();
    const int chunk = firstChunk + next;
    const int count = static_cast<int>(pieces_.size());
    SearchRun(point, pf, Run{chunk * chunkSize_, std::min((chunk + 1) * chunkSize_, count) - 1}, range, best);
  }
}

bool Spline::SearchGrid(const DVec3& point, const Vec3& pointF, const Range& range, Nearest& best) const {
  const Grid& g = grid_;
  if (g.nx == 0) return false;
  const float fx = (pointF.x - g.minX) / g.cell, fz = (pointF.z - g.minZ) / g.cell;
  if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(g.nx) && fz < static_cast<float>(g.nz))) return false;
  const auto c = static_cast<std::size_t>(fz) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(fx);
  const int begin = g.start[c], end = g.start[c + 1];
  for (int k = begin; k < end; ++k) SearchRun(point, pointF, g.runs[static_cast<std::size_t>(k)], range, best);
  // Every piece nearer than the reach is listed in this cell; beyond it the answer may lie
  // anywhere, so the caller searches everything.
  return best.dist2 <= static_cast<double>(g.reach) * static_cast<double>(g.reach);
}

void Spline::SearchRun(const DVec3& point, const Vec3& pointF, Run run, const Range& range, Nearest& best) const {
  const int first = std::max(run.first, range.firstPiece);
  const int last = std::min(run.last, range.lastPiece);
  // Squared distances to the chords, in batches that fit on the stack.
  constexpr int kBatch = 32;
  std::array<float, kBatch> chord2;
  for (int begin = first; begin <= last; begin += kBatch) {
    const int n = std::min(kBatch, last - begin + 1);
    int nearest = 0;
    for (int k = 0; k < n; ++k) {
      const PieceBound& b = bounds_[static_cast<std::size_t>(begin + k)];
      const Vec3 ap = pointF - b.a;
      const float t = std::clamp(glm::dot(ap, b.ab) * b.invLength2, 0.0f, 1.0f);
      const Vec3 off = ap - t * b.ab;
      chord2[static_cast<std::size_t>(k)] = glm::dot(off, off);
      if (chord2[static_cast<std::size_t>(k)] < chord2[static_cast<std::size_t>(nearest)]) nearest = k;
    }
    // A piece can only hold a nearer point when its capsule (chord distance less its bulge)
    // comes nearer than the best found so far. The nearest chord goes first so that its answer
    // prunes the others.
    auto worthSolving = [&](int k) {
      const PieceBound& b = bounds_[static_cast<std::size_t>(begin + k)];
      const double reach = std::sqrt(best.dist2) + static_cast<double>(b.bulge);
      return static_cast<double>(chord2[static_cast<std::size_t>(k)]) < reach * reach;
    };
    if (worthSolving(nearest)) SolvePiece(point, begin + nearest, range, best);
    for (int k = 0; k < n; ++k)
      if (k != nearest && worthSolving(k)) SolvePiece(point, begin + k, range, best);
  }
}

void Spline::SolvePiece(const DVec3& point, int index, const Range& range, Nearest& best) const {
  const Piece& p = pieces_[static_cast<std::size_t>(index)];
  if (index == range.firstPiece && range.firstT < 0.0) range.firstT = Locate(range.fromDistance).t;
  if (index == range.lastPiece && range.lastT < 0.0) range.lastT = Locate(range.toDistance).t;
  const double ta = index == range.firstPiece ? range.firstT : 0.0;
  const double tb = index == range.lastPiece ? range.lastT : 1.0;
  auto distance2 = [&](double t) {
    const DVec3 d = p.a0 + t * (p.a1 + t * (p.a2 + t * p.a3)) - point;
    return glm::dot(d, d);
  };
  // Both ends, then Newton on the distance's derivative from the point's place along the chord,
  // kept inside a bracket that shrinks round the nearest point.
  double bestT = ta, bestD2 = distance2(ta);
  if (tb > ta) {
    if (const double e = distance2(tb); e < bestD2) {
      bestD2 = e;
      bestT = tb;
    }
    const PieceBound& b = bounds_[static_cast<std::size_t>(index)];
    const Vec3 ap = ToF(point) - b.a;
    double t = std::clamp(static_cast<double>(glm::dot(ap, b.ab) * b.invLength2), ta, tb);
    double lo = ta, hi = tb;
    const double tolerance = p.len > 0 ? 1e-7 / p.len : 1.0;  // a tenth of a micrometre
    for (int it = 0; it < 24; ++it) {
      const DVec3 d = p.a0 + t * (p.a1 + t * (p.a2 + t * p.a3)) - point;
      const DVec3 d1 = p.a1 + t * (2.0 * p.a2 + t * 3.0 * p.a3);
      const DVec3 d2 = 2.0 * p.a2 + t * 6.0 * p.a3;
      const double g = glm::dot(d1, d);
      const double gp = glm::dot(d1, d1) + glm::dot(d2, d);
      if (g > 0) hi = t;
      else lo = t;
      double next = gp > 0 ? t - g / gp : 0.5 * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      const double step = std::abs(next - t);
      t = next;
      if (step < tolerance || hi - lo < tolerance) break;
    }
    if (const double e = distance2(t); e < bestD2) {
      bestD2 = e;
      bestT = t;
    }
  }
  if (bestD2 < best.dist2) best = {bestD2, index, bestT};
}

}  // namespace rk
