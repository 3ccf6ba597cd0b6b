#pragma once
// What each part of the interface needs of the screen files, checked at start-up so a missing
// or malformed element stops the game naming the file and the element. One function per part,
// each defined beside the code that binds those elements.
namespace game {

struct InterfaceScreens;

void RequireFlowElements(const InterfaceScreens& screens);
void RequireHudElements(const InterfaceScreens& screens);
void RequireShopElements(const InterfaceScreens& screens);
void RequireResultsElements(const InterfaceScreens& screens);

}  // namespace game
