/*
 * Supplies the script that runs in a page and the texts for calling back into it. Listeners in the
 * capture phase watch the user's events and send each report out as one JSON text whose kind field
 * tells the receiver what it is. For lists, colours and dates the script remembers the field last
 * shown; the answer returns through a function it has put on window, which sets the field and
 * fires input and change. Positions are CSS pixels of the top window: every enclosing frame adds
 * its box and border, and a frame with an unreachable parent sends none.
 */
#include "engines/devtools/action_script.h"

namespace devtools {

// The script spells this name out itself, so both must change together, and the function must
// exist before the script runs: without it the script returns at once and defines no answer
// functions. The menu report waits in a zero timer so that defaultPrevented shows what the page's
// handlers decided. The new-tab listener serves one event; if the page stopped that event, it is
// spent on the next one, where the comparison of late with event makes it do nothing. Two newlines
// before a textarea's caret, at a line height of 20 pixels, add 40 pixels to its top.
const char kActionBindingName[] = "__pelitravionAction";
// This text ends at the function's name, so an argument list must follow: with "(2)" added it
// calls the function, and in a page without the script it does nothing. The argument is a position
// in select.options, the order in which the list was reported; groups take no position, so two
// groups of two options give 0 to 3. A select that left the page or was disabled, a disabled
// option and the option already chosen are ignored. The script cancels mousedown to keep the
// browser's list shut, which also stops the focus, so it calls focus() itself.
const char kChooseOptionCall[] = "window.__pelitravionChoose&&window.__pelitravionChoose";
// Takes one quoted string, the new colour, in the form the field itself reports. The comparison is
// by text, so "#FF0000" sent to a field holding "#ff0000" counts as a change and fires both
// events; lower case avoids that. Setting value from script fires no events on its own, hence the
// two that are dispatched to tell the page. The answer goes to the colour field clicked last, and
// is dropped when that field has left the page or become disabled. The click was cancelled to keep
// the browser's own picker shut.
const char kChooseColorCall[] = "window.__pelitravionChooseColor&&window.__pelitravionChooseColor";
// Takes one quoted string in the date field's own form, yyyy-mm-dd; other text leaves the field
// empty. The type and the read-only state are tested again because the page may change them while
// the calendar is up. After a click or key the script waits a zero timer, finds an open picker by
// :open and closes it with blur, then focus, so typing goes on in the field. Only a date field
// then reports itself; the other kinds just lose their picker. Where :open is unknown the selector
// throws, which counts as no picker open.
const char kChooseDateCall[] = "window.__pelitravionChooseDate&&window.__pelitravionChooseDate";

// Only trusted events count: a page's script cannot make one, so nothing
// it does reaches the clipboard, opens a menu, a list or a tab. The page's
// own handlers have their say first: what they prevented is left alone.
const char kActionScript[] = R"JS((function () {
  var report = window.__pelitravionAction;
  if (typeof report !== 'function') return;
  var send = function (action) { try { report(JSON.stringify(action)); } catch (e) {} };
  var elementOf = function (node) {
    return node && node.nodeType === 1 ? node : node && node.parentElement;
  };
  var closest = function (node, selector) {
    var element = elementOf(node);
    return element && element.closest ? element.closest(selector) : null;
  };
  var textTypes = ['text', 'search', 'email', 'url', 'tel', 'password', 'number'];
  var fieldOf = function (node) {
    var element = elementOf(node);
    if (!element) return null;
    if (element.tagName === 'TEXTAREA' ||
        (element.tagName === 'INPUT' && textTypes.indexOf(element.type) >= 0))
      return element;
    return element.isContentEditable ? element : null;
  };
  var selectedText = function () {
    var active = document.activeElement;
    if (active && (active.tagName === 'TEXTAREA' || active.tagName === 'INPUT')) {
      if (active.type === 'password') return '';
      try { return active.value.substring(active.selectionStart, active.selectionEnd); }
      catch (e) { return ''; }
    }
    return String(window.getSelection());
  };

  ['copy', 'cut'].forEach(function (type) {
    document.addEventListener(type, function (event) {
      if (event.isTrusted) send({kind: 'copy', text: selectedText()});
    }, true);
  });

  window.addEventListener('contextmenu', function (event) {
    if (!event.isTrusted) return;
    var target = event.target;
    setTimeout(function () {
      if (event.defaultPrevented) return;
      var link = closest(target, 'a[href], area[href]');
      var image = closest(target, 'img');
      var field = fieldOf(target);
      send({kind: 'menu', link: link ? String(link.href) : '',
            image: image ? String(image.currentSrc || image.src) : '',
            editable: !!field, password: !!field && field.type === 'password',
            selected: selectedText().length > 0});
    }, 0);
  }, true);

  var openInNewTab = function (event) {
    if (!event.isTrusted) return;
    var wanted = event.type === 'auxclick' ? event.button === 1
                                           : event.button === 0 && (event.ctrlKey || event.metaKey);
    var link = wanted && closest(event.target, 'a[href], area[href]');
    if (!link || /^\s*javascript:/i.test(link.getAttribute('href'))) return;
    // Added now, this listener is the last the event reaches on its way
    // back: every handler of the page's has run by then.
    window.addEventListener(event.type, function (late) {
      if (late !== event || event.defaultPrevented) return;
      event.preventDefault();
      send({kind: 'newTab', url: String(link.href)});
    }, {once: true});
  };
  window.addEventListener('click', openInNewTab, true);
  window.addEventListener('auxclick', openInNewTab, true);

  var shownSelect = null;
  var singleSelect = function (node) {
    var select = closest(node, 'select');
    return select && !select.multiple && select.size <= 1 && !select.disabled ? select : null;
  };
  var showSelect = function (select) {
    shownSelect = select;
    var box = select.getBoundingClientRect();
    var left = box.left, top = box.top;
    var offset = frameOffset();
    if (!offset) return;
    left += offset.left;
    top += offset.top;
    var options = [];
    for (var index = 0; index < select.options.length && index < 10000; ++index) {
      var option = select.options[index];
      var group = option.parentNode && option.parentNode.tagName === 'OPTGROUP' ? option.parentNode : null;
      options.push({label: String(option.label || option.text).slice(0, 1000),
                    disabled: option.disabled || (!!group && group.disabled)});
    }
    send({kind: 'select', options: options, selected: select.selectedIndex,
          left: left, top: top, right: left + box.width, bottom: top + box.height});
  };
  // Chromium's own list would open, unseen, and take the keyboard.
  window.addEventListener('mousedown', function (event) {
    var select = event.isTrusted && event.button === 0 && singleSelect(event.target);
    if (!select) return;
    event.preventDefault();
    select.focus();
    showSelect(select);
  }, true);
  window.addEventListener('keydown', function (event) {
    var select = event.isTrusted && singleSelect(event.target);
    if (!select) return;
    if ((event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) || event.key === 'F4' ||
        (!event.altKey && !event.ctrlKey && (event.key === ' ' || event.key === 'Enter'))) {
      event.preventDefault();
      showSelect(select);
    }
  }, true);
  window.__pelitravionChoose = function (index) {
    var select = shownSelect;
    if (!select || !select.isConnected || select.disabled) return;
    var option = select.options[index];
    if (!option || option.disabled || select.selectedIndex === index) return;
    select.selectedIndex = index;
    select.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    select.dispatchEvent(new Event('change', {bubbles: true}));
  };

  // Where the caret is, for the input method's windows: a field's caret
  // measured with the field's own font, an editable element's from its
  // selection. One report a frame at most.
  var measure = null;
  var frameOffset = function () {
    var left = 0, top = 0;
    for (var view = window; view !== window.top; view = view.parent) {
      var frame;
      try { frame = view.frameElement; } catch (e) { frame = null; }
      if (!frame) return null;
      var frameBox = frame.getBoundingClientRect();
      left += frameBox.left + frame.clientLeft;
      top += frameBox.top + frame.clientTop;
    }
    return {left: left, top: top};
  };
  var caretBox = function () {
    var active = document.activeElement;
    if (!active) return null;
    if (active.tagName === 'INPUT' || active.tagName === 'TEXTAREA') {
      var box = active.getBoundingClientRect(), style = getComputedStyle(active);
      measure = measure || document.createElement('canvas').getContext('2d');
      measure.font = style.font;
      var before = String(active.value).slice(0, active.selectionStart || 0);
      var line = before.slice(before.lastIndexOf('\n') + 1);
      var left = box.left + active.clientLeft + (parseFloat(style.paddingLeft) || 0) +
                 measure.measureText(line).width - active.scrollLeft;
      if (active.tagName === 'INPUT')
        return {left: left, top: box.top, bottom: box.bottom};
      var height = parseFloat(style.lineHeight) || (parseFloat(style.fontSize) || 16) * 1.2;
      var top = box.top + active.clientTop + (parseFloat(style.paddingTop) || 0) +
                (before.split('\n').length - 1) * height - active.scrollTop;
      return {left: left, top: top, bottom: top + height};
    }
    if (!active.isContentEditable) return null;
    var selection = window.getSelection();
    if (!selection.rangeCount) return null;
    var range = selection.getRangeAt(0), rects = range.getClientRects();
    var rect = rects.length ? rects[rects.length - 1] : range.getBoundingClientRect();
    if (!rect.height) rect = active.getBoundingClientRect();
    return {left: rect.right, top: rect.top, bottom: rect.bottom};
  };
  var caretWaits = false, lastCaret = '';
  var reportCaret = function () {
    if (caretWaits) return;
    caretWaits = true;
    requestAnimationFrame(function () {
      caretWaits = false;
      var caret = caretBox(), offset = frameOffset();
      if (!caret || !offset) return;
      var report = {kind: 'caret', left: caret.left + offset.left, top: caret.top + offset.top,
                    bottom: caret.bottom + offset.top};
      var text = JSON.stringify(report);
      if (text !== lastCaret) { lastCaret = text; send(report); }
    });
  };
  ['selectionchange', 'focusin', 'input', 'keyup', 'mouseup', 'compositionupdate'].forEach(function (type) {
    document.addEventListener(type, function (event) { if (event.isTrusted) reportCaret(); }, true);
  });

  // A colour field's picker is the system's colour dialog.
  var shownColor = null;
  window.addEventListener('click', function (event) {
    var input = event.isTrusted && closest(event.target, 'input[type=color]');
    if (!input || input.disabled) return;
    event.preventDefault();
    shownColor = input;
    send({kind: 'color', value: String(input.value)});
  }, true);
  window.__pelitravionChooseColor = function (value) {
    var input = shownColor;
    if (!input || !input.isConnected || input.disabled || input.value === value) return;
    input.value = value;
    input.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    input.dispatchEvent(new Event('change', {bubbles: true}));
  };

  // Chromium's own pickers of date and time fields open unseen and take
  // the keyboard: after each of the user's clicks and keys, one that opened
  // (the field's own button, or the page's showPicker() in its handler) is
  // closed (the field's blur closes it) and the field keeps the keyboard,
  // for typing. A date field's gives way to the system's month calendar;
  // F4 opens that too, as in Windows.
  var timeTypes = ['date', 'time', 'datetime-local', 'month', 'week'];
  var shownDate = null;
  var showDate = function (input) {
    var offset = frameOffset();
    if (!offset) return;
    var box = input.getBoundingClientRect();
    var left = box.left + offset.left, top = box.top + offset.top;
    shownDate = input;
    send({kind: 'date', value: String(input.value), min: String(input.min), max: String(input.max),
          left: left, top: top, right: left + box.width, bottom: top + box.height});
  };
  var isOpen = function (input) {
    try { return !!input && input.matches(':open'); } catch (e) { return false; }
  };
  var openPicker = function (target) {
    var input = closest(target, 'input');
    if (isOpen(input)) return input;
    try { return document.querySelector('input:open'); } catch (e) { return null; }
  };
  var afterPicker = function (event) {
    if (!event.isTrusted) return;
    var input = closest(event.target, 'input');
    if (input && input.type === 'date' && event.type === 'keydown' && event.key === 'F4' && !event.altKey &&
        !event.ctrlKey && !input.disabled && !input.readOnly) {
      event.preventDefault();
      showDate(input);
      return;
    }
    setTimeout(function () {
      var opened = openPicker(event.target);
      if (!opened || timeTypes.indexOf(opened.type) < 0) return;
      if (document.activeElement !== opened) opened.focus();
      opened.blur();
      opened.focus();
      if (opened.type === 'date') showDate(opened);
    }, 0);
  };
  window.addEventListener('click', afterPicker, true);
  window.addEventListener('keydown', afterPicker, true);
  window.__pelitravionChooseDate = function (value) {
    var input = shownDate;
    if (!input || !input.isConnected || input.disabled || input.readOnly || input.type !== 'date' ||
        input.value === value) return;
    input.value = value;
    input.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    input.dispatchEvent(new Event('change', {bubbles: true}));
  };

  var lastTip = '';
  window.addEventListener('mouseover', function (event) {
    if (!event.isTrusted) return;
    var titled = closest(event.target, '[title]');
    var tip = titled ? String(titled.getAttribute('title')).slice(0, 4000) : '';
    if (tip !== lastTip) { lastTip = tip; send({kind: 'tooltip', text: tip}); }
  }, true);
})();)JS";

}  // namespace devtools
