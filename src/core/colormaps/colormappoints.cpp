/*
 * Produces the control points of each predefined colormap, which are resampled elsewhere into
 * colour tables. GetColormapControlPoints picks a builder by index: some maps are copied from
 * tables, some are filled in between anchors, and the others are computed from short formulas.
 * Every builder appends whole colours through SColormapPoints::Append, so the three channel lists
 * keep equal lengths. Fractions are cut off, not rounded, so reordering the arithmetic can shift a
 * channel by one.
 */
#include "core/colormaps/colormappoints.h"

#include "core/colormaps/uniformcolormaps.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

void SColormapPoints::Append(qint64 r, qint64 g, qint64 b)
{
    // All three lists grow together, because Count looks at red alone and the other channels are
    // read with the same index.
    red.append(r);
    green.append(g);
    blue.append(b);
}

namespace {

struct SRgb
{
    int r, g, b;
};

// Used by map 0 directly and by Nasa2 as its middle part, so an edit here changes both maps.
const SRgb Nasa1Points[] = {
    {0, 1, 255},    {0, 11, 255},   {0, 21, 255},   {0, 31, 255},   {0, 42, 255},   {0, 52, 255},
    {0, 62, 255},   {0, 73, 255},   {0, 83, 255},   {0, 93, 255},   {0, 103, 255},  {0, 114, 255},
    {0, 124, 255},  {0, 134, 255},  {0, 145, 255},  {0, 165, 255},  {0, 186, 255},  {0, 206, 255},
    {0, 227, 255},  {0, 248, 255},  {0, 255, 251},  {0, 255, 169},  {0, 255, 86},   {0, 255, 45},
    {0, 255, 4},    {5, 255, 0},    {46, 255, 0},   {87, 255, 0},   {129, 255, 0},  {170, 255, 0},
    {211, 255, 0},  {252, 255, 0},  {255, 247, 0},  {255, 236, 0},  {255, 226, 0},  {255, 216, 0},
    {255, 205, 0},  {255, 195, 0},  {255, 185, 0},  {255, 174, 0},  {255, 164, 0},  {255, 154, 0},
    {255, 144, 0},  {255, 133, 0},  {255, 123, 0},  {255, 113, 0},  {255, 102, 0},  {255, 92, 0},
    {255, 82, 0},   {255, 72, 0},   {255, 61, 0},   {255, 51, 0},   {255, 41, 0},   {255, 30, 0},
    {255, 20, 0},   {255, 10, 0},   {255, 0, 0},    {255, 12, 25},  {255, 25, 51},  {255, 38, 76},
    {255, 51, 102}, {255, 63, 127}, {255, 76, 153}, {255, 89, 178}, {255, 102, 204}, {255, 114, 229},
    {255, 127, 255},
};

// A fixed point of a map whose other points lie on straight runs between
// such anchors.
struct SAnchor
{
    // Position in the finished map. Positions must rise from anchor to anchor, starting at 0; the
    // last one plus 1 is the number of points, 255 for a last anchor at 254.
    int point;
    SRgb colour;
};

// RAINBOW: dark purple through blue, green and orange to white.
const SAnchor RainbowAnchors[] = {
    {0, {45, 0, 36}},      {16, {58, 10, 109}},   {32, {23, 69, 143}},   {64, {27, 115, 135}},
    {96, {40, 152, 113}},  {128, {72, 183, 77}},  {160, {177, 200, 80}}, {192, {254, 180, 134}},
    {224, {255, 201, 201}}, {254, {255, 255, 255}},
};

// BTY: blue to yellow; red and green are equal at every anchor, so at every point.
const SAnchor BtyAnchors[] = {
    {0, {7, 7, 254}},       {1, {23, 23, 252}},     {32, {88, 88, 217}},    {64, {116, 116, 201}},
    {96, {140, 140, 190}},  {128, {163, 163, 179}}, {160, {186, 186, 164}}, {192, {209, 209, 144}},
    {224, {232, 232, 112}}, {254, {253, 253, 28}},  {255, {254, 254, 13}},
};

// BTC: dark blue through cyan to white. The anchor at 111 keeps red at 0 up to
// there; red starts rising only towards 112.
const SAnchor BtcAnchors[] = {
    {0, {0, 0, 40}},        {32, {0, 66, 122}},     {64, {0, 114, 173}},    {96, {0, 160, 222}},
    {111, {0, 182, 246}},   {112, {2, 184, 248}},   {128, {20, 197, 255}},  {160, {85, 242, 255}},
    {169, {104, 255, 255}}, {192, {143, 255, 255}}, {224, {197, 255, 255}}, {254, {255, 255, 255}},
};

template <size_t Count>
SColormapPoints FromList(const SRgb (&list)[Count])
{
    SColormapPoints points;
    for (const SRgb &p : list)
        points.Append(p.r, p.g, p.b);
    return points;
}

template <size_t Count>
SColormapPoints FromTable(const unsigned char (&table)[Count][3])
{
    SColormapPoints points;
    for (const unsigned char *p : table)
        points.Append(p[0], p[1], p[2]);
    return points;
}

// Every point between two anchors on the straight run between them, the
// steps in integers (truncated toward zero).
template <size_t Count>
SColormapPoints FromAnchors(const SAnchor (&anchors)[Count])
{
    SColormapPoints points;
    // The first anchor is added here because each run below starts one step after its own first
    // anchor.
    points.Append(anchors[0].colour.r, anchors[0].colour.g, anchors[0].colour.b);
    for (size_t a = 1; a < Count; ++a) {
        const SAnchor &from = anchors[a - 1];
        const SAnchor &to = anchors[a];
        const int length = to.point - from.point;
        for (int step = 1; step <= length; ++step) {
            // Multiplying before dividing keeps the fraction until the end. RAINBOW's red goes
            // from 45 to 58 in 16 steps: step 8 gives 45 + 104 / 16 = 51, and step 16 gives
            // exactly 58.
            auto along = [&](int c0, int c1) { return c0 + (c1 - c0) * step / length; };
            points.Append(along(from.colour.r, to.colour.r), along(from.colour.g, to.colour.g),
                          along(from.colour.b, to.colour.b));
        }
    }
    return points;
}

// A channel in 0..1 as a byte, truncated.
qint64 ToByte(double channel)
{
    // 0.5 becomes 127, and only a full 1.0 reaches 255.
    return static_cast<qint64>(channel * 255);
}

SColormapPoints Nasa2()
{
    SColormapPoints points;
    // Blue climbs 25, 51, 76 and so on to 229, leading from near black into the first table
    // colour, whose blue is 255.
    for (int k = 0; k < 9; ++k)
        points.Append(0, 0, 255 * (k + 1) / 10);
    for (const SRgb &p : Nasa1Points)
        points.Append(p.r, p.g, p.b);
    // Continues from the table's last colour, (255, 127, 255), up to white.
    for (int g : {153, 178, 204, 229, 255})
        points.Append(255, g, 255);
    return points;
}

// Hue k/64 of the circle at full saturation and value.
SColormapPoints Hsv()
{
    SColormapPoints points;
    for (int k = 0; k < 64; ++k) {
        // The circle is cut into six sectors, with f the position inside one. k = 16 gives h =
        // 1.5, sector 1 and f = 0.5, so the colour is (127, 255, 0). The last h is 5.90625, so the
        // starting red is not repeated at the end.
        const double h = 6.0 * k / 64;
        const double sector = std::floor(h);
        const double f = h - sector;
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(sector)) {
        case 0: r = 1; g = f; b = 0; break;
        case 1: r = 1 - f; g = 1; b = 0; break;
        case 2: r = 0; g = 1; b = f; break;
        case 3: r = 0; g = 1 - f; b = 1; break;
        case 4: r = f; g = 0; b = 1; break;
        default: r = 1; g = 0; b = 1 - f; break;
        }
        points.Append(ToByte(r), ToByte(g), ToByte(b));
    }
    return points;
}

SColormapPoints Jet()
{
    // The ramp is 1 up to a distance of 0.5 from its centre and falls to 0 at 1.5. The centres lie
    // at x = 0.75 for red, 0.5 for green and 0.25 for blue. The first point has x = 1/128, which
    // gives (0, 0, 135).
    auto ramp = [](double d) { return std::min(std::max(1.5 - std::abs(d), 0.0), 1.0); };
    SColormapPoints points;
    for (int k = 0; k < 64; ++k) {
        const double x = (k + 0.5) / 64;
        points.Append(ToByte(ramp(4 * x - 3)), ToByte(ramp(4 * x - 2)), ToByte(ramp(4 * x - 1)));
    }
    return points;
}

SColormapPoints Hot()
{
    auto clamp01 = [](double v) { return std::min(std::max(v, 0.0), 1.0); };
    SColormapPoints points;
    for (int k = 0; k < 64; ++k) {
        // The channels fill one after another: red is full at k = 23, green at k = 47 and blue at
        // k = 63, where the map reaches white. Counting from k + 1 makes the first point (10, 0,
        // 0) instead of black.
        points.Append(ToByte(clamp01((k + 1) / 24.0)), ToByte(clamp01((k + 1 - 24) / 24.0)),
                      ToByte(clamp01((k + 1 - 48) / 16.0)));
    }
    return points;
}

SColormapPoints Zebra()
{
    SColormapPoints points;
    for (int k = 0; k < 20; ++k) {
        // Even points are black and odd ones white, so the map starts black and ends white.
        const qint64 v = k % 2 ? 255 : 0;
        points.Append(v, v, v);
    }
    return points;
}

// Black, a middle point and the full channel(s) given by the mask.
SColormapPoints ThreePointRamp(bool r, bool g, bool b, qint64 middle)
{
    SColormapPoints points;
    // The casts give the list one element type, which its deduction needs. The middle value lies
    // halfway along the map whatever its size.
    for (qint64 v : {qint64(0), middle, qint64(255)})
        points.Append(r ? v : 0, g ? v : 0, b ? v : 0);
    return points;
}

// Blue, cyan, green, yellow, red: ramps in steps of 10 whose last step, from
// 240 to the corner at 255, is 15.
SColormapPoints RgbLinear()
{
    // 24 gives 240 and 25 gives 255. On the falling runs the larger step therefore comes first:
    // blue drops from 255 at point 25 to 240 at point 26.
    auto step = [](int n) { return qint64(n >= 25 ? 255 : 10 * n); };
    SColormapPoints points;
    for (int k = 0; k <= 25; ++k)
        points.Append(0, step(k), 255);
    for (int k = 26; k <= 50; ++k)
        points.Append(0, 255, step(50 - k));
    for (int k = 51; k <= 75; ++k)
        points.Append(step(k - 50), 255, 0);
    for (int k = 76; k <= 100; ++k)
        points.Append(255, step(100 - k), 0);
    return points;
}

} // namespace

SColormapPoints GetColormapControlPoints(int index)
{
    // The case numbers are positions in GetColormapNames, so both must change together. Each call
    // builds its lists anew.
    switch (index) {
    case 0: return FromList(Nasa1Points);
    case 1: return Nasa2();
    case 2: return Hsv();
    case 3: return Jet();
    case 4: return Hot();
    case 5: return FromAnchors(RainbowAnchors);
    case 6: return FromAnchors(BtyAnchors);
    case 7: return FromAnchors(BtcAnchors);
    case 8: return Zebra();
    case 9: return ThreePointRamp(true, false, false, 125);
    case 10: return ThreePointRamp(false, true, false, 125);
    case 11: return ThreePointRamp(false, false, true, 125);
    case 12: return ThreePointRamp(true, true, true, 128);
    case 13: return FromTable(MagmaPoints);
    case 14: return FromTable(InfernoPoints);
    case 15: return FromTable(PlasmaPoints);
    case 16: return FromTable(ViridisPoints);
    case 17: return RgbLinear();
    default: return {};
    }
}
