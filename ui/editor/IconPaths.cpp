/*
 * Builds each icon's outline from the box width w and height h alone, in box coordinates starting
 * at (0, 0); the unnamed x and y arguments play no part. The undo arrow is a closed triangular
 * head plus an open hook made of a line, a half circle and a line back, and mirroredForRedo flips
 * a finished undo path within the same box. The die, the box with its arrow, the folder and the
 * star are each built independently of the others.
 */
#include "ui/editor/IconPaths.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
}

juce::Path UndoPath::getPath(float, float, float w, float h) const
{
    // The hook's circle has a diameter of 0.4 of the height and is centred in the box; for a 50 x
    // 50 box, s = 20, r = 10, a = 6 and left = top = 15.
    const float s = 0.4f * h;
    const float r = 0.5f * s;
    const float a = 0.3f * s;
    const float cx = 0.5f * w;
    const float cy = 0.5f * h;
    const float left = cx - r;
    const float top = cy - r;

    juce::Path p;
    // The head is a closed triangle with its tip at the hook's top-left and its base a to the
    // right, spanning top - a/2 to top + a/2.
    p.startNewSubPath(left, top);
    p.lineTo(left + a, top - 0.5f * a);
    p.lineTo(left + a, top + 0.5f * a);
    p.closeSubPath();

    p.startNewSubPath(left, top);
    p.lineTo(cx, top);
    // JUCE angles run clockwise from 12 o'clock, so the sweep from 0 to pi covers the right half,
    // from (cx, top) down to (cx, cy + r); the last line then runs back left along the bottom.
    p.addCentredArc(cx, cy, r, r, 0.0f, 0.0f, pi, false);
    p.lineTo(left + 0.5f * a, cy + r);
    return p;
}

juce::Path UndoPath::mirroredForRedo(const juce::Path& undo, float boxWidth)
{
    auto redo = undo;
    // x becomes boxWidth - x, which keeps the box's centre line in place, so the arrow points
    // right in the same box; with boxWidth 50, left = 15 becomes 35.
    redo.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f).translated(boxWidth, 0.0f));
    return redo;
}

juce::Path DicePath::getPath(float, float, float w, float h) const
{
    // The die face is 0.64 of the height, centred in the box, with corners rounded at a tenth of
    // its side.
    const float side = 0.64f * h;
    juce::Path p;
    p.addRoundedRectangle((w - side) * 0.5f, (h - side) * 0.5f, side, side, 0.1f * side, 0.1f * side, true, true, true,
                          true);
    // Pips have radius 0.02h, and the corner pips sit a quarter side from the centre; for h = 50,
    // side = 32, off = 8 and d = 1.
    const float d = 0.02f * h;
    const float cx = 0.5f * w;
    const float cy = 0.5f * h;
    const float off = 0.25f * side;
    const juce::Point<float> dots[] = { { cx, cy },
                                        { cx - off, cy - off },
                                        { cx - off, cy + off },
                                        { cx + off, cy - off },
                                        { cx + off, cy + off } };
    for (auto dot : dots)
    {
        p.startNewSubPath(dot);
        p.addCentredArc(dot.x, dot.y, d, d, 0.0f, 0.0f, 2.0f * pi, false);
    }
    return p;
}

juce::Path WebUrlPath::getPath(float, float, float w, float h) const
{
    // The margins are 0.15 of each side; the box outline starts at the top middle, runs left,
    // down, right and up to half height, leaving the top-right quarter open for the arrow.
    const float mx = 0.15f * w;
    const float my = 0.15f * h;
    juce::Path p;
    p.startNewSubPath(0.5f * w, my);
    p.lineTo(mx, my);
    p.lineTo(mx, h - my);
    p.lineTo(w - mx, h - my);
    p.lineTo(w - mx, 0.5f * h);

    // The shaft runs from the centre to the top-right corner; the head's two strokes run 1.5
    // margins left and down from that corner, the path passing back through the corner between
    // them.
    p.startNewSubPath(0.5f * w, 0.5f * h);
    p.lineTo(w - mx, my);
    p.lineTo(w - 2.5f * mx, my);
    p.lineTo(w - mx, my);
    p.lineTo(w - mx, 2.5f * my);
    return p;
}

juce::Path PresetPackPath::getPath(float, float, float w, float h) const
{
    juce::Path p;
    // The tab is the left half of the top edge, raised 0.08h above the rest of the back; closing
    // the path draws the top edge of the tab back to the start.
    p.startNewSubPath(0.18f * w, 0.25f * h);
    p.lineTo(0.18f * w, h - 0.25f * h);
    p.lineTo(w - 0.18f * w, h - 0.25f * h);
    p.lineTo(w - 0.18f * w, 0.25f * h + 0.08f * h);
    p.lineTo(0.5f * w, 0.25f * h + 0.08f * h);
    p.lineTo(0.5f * w, 0.25f * h);
    p.closeSubPath();
    return p;
}

juce::Path StarPath::getPath(float, float, float, float h) const
{
    juce::Path p;
    // The centre and both radii come from the height only, so in a wide box the star sits at the
    // left; for h = 50 the inner radius is 7.5 and the outer 17.5.
    p.addStar({ 0.5f * h, 0.5f * h }, 5, 0.15f * h, 0.35f * h, 0.0f);
    return p;
}
