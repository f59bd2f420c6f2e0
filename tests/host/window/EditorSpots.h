#pragma once

// Where the product editor shows the controls that the window test drives with real input:
// points in editor pixels at its design size, 1120 x 500. ui_tests checks every spot
// against the editor's own layout, so that a layout change fails there, headless, first.
namespace vantor::editorspots
{
struct Spot
{
    const char* name;
    int x, y;
};

constexpr int editorWidth = 1120;
constexpr int editorHeight = 500;

// Colours that tell the window test what the editor shows, read at the spots below (RGB).
constexpr unsigned headerColour = 0x1d1d1d;       // the header's background: the editor is painted
constexpr unsigned searchFieldColour = 0x252525;  // the search field, no dialog over it: the browser is open
constexpr unsigned panelColour = 0x003d52;        // a dialog's or the control editor's panel: it is open
constexpr unsigned rowColours[] = { 0x252525, 0x2d2d2d };  // a preset row's background, alternating
constexpr unsigned highlightColour = 0x00b8f8;    // the highlighted preset row's background

// The header.
constexpr Spot headerBackground { "header's background, on no control", 960, 10 };
constexpr Spot appName { "app name", 232, 24 };
constexpr Spot previousPreset { "previous preset", 431, 29 };
constexpr Spot presetName { "preset name", 558, 24 };
constexpr Spot nextPreset { "next preset", 688, 29 };
constexpr Spot randomise { "randomise", 740, 24 };
constexpr Spot undo { "undo", 800, 24 };
constexpr Spot redo { "redo", 838, 24 };

// Controls of the page.
constexpr Spot lowBandState { "LOW band state switch", 388, 385 };
constexpr Spot limiterSwitch { "SOFT CLIP switch", 1060, 472 };
constexpr Spot kneeKnob { "KNEE knob", 318, 390 };
constexpr Spot attackFactorKnob { "ATT FACTOR knob", 318, 150 };

// The control editor with one row.
constexpr Spot controlEditorField { "control editor value field", 506, 273 };
constexpr Spot outsideControlEditor { "beside the control editor's panel", 80, 150 };
constexpr Spot controlEditorPanel { "control editor's panel, beside its title", 460, 219 };

// The preset browser. Its preset list shows rows of 40 pixels from y = 99.
constexpr Spot searchField { "search field", 559, 73 };
constexpr Spot saveButton { "SAVE", 142, 475 };
constexpr Spot saveAsButton { "SAVE AS...", 422, 475 };
constexpr Spot deleteButton { "DELETE", 702, 475 };
constexpr Spot doneButton { "DONE", 982, 475 };
constexpr int presetRowCount = 8;
constexpr Spot presetRow(int row) { return { "preset row", 760, 119 + 40 * row }; }
// Beside a preset row's name and star, where only the row's background shows: the
// highlight's colour there tells which row is selected.
constexpr Spot presetRowBackground(int row) { return { "preset row's background", 1000, 119 + 40 * row }; }
// The folder list beside it, rows of the same height: ALL, then USER.
constexpr Spot userDirectory { "USER in the folder list", 200, 159 };

// The question that DELETE and SAVE ask; its confirm button lies over the preset list's
// sixth row, the background spot on its panel beside the message and the buttons.
constexpr Spot questionConfirm { "question's DELETE / SAVE", 480, 299 };
constexpr Spot questionCancel { "question's CANCEL", 672, 299 };
constexpr Spot questionBackground { "question's panel", 314, 300 };

// The save-as dialog.
constexpr Spot saveAsNameField { "save-as name field", 560, 251 };
constexpr Spot saveAsSave { "save-as SAVE", 418, 341 };
constexpr Spot saveAsCancel { "save-as CANCEL", 700, 341 };
constexpr Spot saveAsBackground { "save-as panel", 252, 300 };
} // namespace vantor::editorspots
