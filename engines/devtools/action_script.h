// What the user does in a page that Chromium keeps to itself without a
// window of its own (its clipboard, its context menu, its drop-down lists,
// its new background tabs): the engine's script in each frame sees the
// user's own events and reports them through a binding, so the view can do
// what a Windows browser does.
#pragma once

namespace devtools {

// The binding the action script reports through, in the page script's
// world. Each call's payload is a JSON object with a "kind":
//   copy    text: what a copy or cut of the user's takes
//   menu    link, image: addresses under the right-click ("" for none);
//           editable, password, selected: what the click was in
//   newTab  url: a link the user middle- or Ctrl+clicked
//   select  options [{label, disabled}], selected, left/top/right/bottom:
//           a drop-down the user opened, its box in the top page's CSS pixels
//   tooltip text: the title attribute under the mouse, "" for none
//   color   value: a colour field the user opened, its "#rrggbb"
//   date    value, min, max: a date field the user opened, as the field
//           has them; left/top/right/bottom: its box as for select
//   caret   left, top, bottom: the caret of the focused field, in the top
//           page's CSS pixels
extern const char kActionBindingName[];
// Added to every new document of a view, in every frame.
extern const char kActionScript[];
// The expression that applies the user's choice in the drop-down a select
// report came from, evaluated in the world that reported it; the index
// follows.
extern const char kChooseOptionCall[];
// The same for the colour a color report came from; a "#rrggbb" text follows.
extern const char kChooseColorCall[];
// The same for the day a date report came from; a "yyyy-mm-dd" text follows.
extern const char kChooseDateCall[];

}  // namespace devtools
