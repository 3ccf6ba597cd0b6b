#pragma once
// What the roster asks of the leader's crown: follow the kart in first place. The crown itself
// is drawn by the presentation; the roster only knows this much of it.
namespace game {

class Cart;

class LeaderCrown {
 public:
  virtual ~LeaderCrown() = default;
  /// Called every frame of the race with the kart in first place.
  virtual void SetTarget(Cart& leader) = 0;
};

}  // namespace game
