/*
 * Enrols an opponent by appending it to the roster's list, with no check for duplicates.
 */
#include "game/racers/OpponentCartController.h"

#include "game/core/CartManager.h"

namespace game {

void OpponentCartController::JoinRoster(CartManager& roster) { roster.opponentCarts.emplace_back(this); }

}  // namespace game
