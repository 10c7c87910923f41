// Drawing by plain pixel loops (the pictures are a few hundred pixels wide) and PNG encoding
// with zlib.
#include "tools/sample-media/canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace samplemedia {
namespace {

// Most significant byte first: 300 is written as 00 00 01 2C.
void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A chunk: length, type, data and the CRC-32 of type and data.
void appendChunk(std::string& out, const char* type, const std::string& data) {
  // The length counts only the data, not the four type bytes.
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Exactly four type characters are copied, and the CRC is computed over this type-plus-data
  // string.
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
  // crc32(0, nullptr, 0) gives zlib's starting CRC value; the length field stays outside the CRC.
  appendBigEndian(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(typed.size()))));
}

// Which side of the edge a-b the point p lies on (the sign of the cross product).
double side(Point a, Point b, Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

// Every pixel starts as the background colour, stored row by row at index y * width + x.
Canvas::Canvas(int width, int height, Rgb background)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, background) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a picture needs a positive size");
}

void Canvas::set(int x, int y, Rgb colour) {
  // Points outside the picture are dropped here, which is what clips every shape.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_pixels[static_cast<std::size_t>(y) * m_width + x] = colour;
}

// A width or height of zero or less draws nothing.
void Canvas::fillRect(int x, int y, int width, int height, Rgb colour) {
  for (int row = y; row < y + height; ++row)
    for (int col = x; col < x + width; ++col) set(col, row, colour);
}

// All four bands lie inside the rectangle, so the frame grows inward: a 56-pixel box with
// thickness 2 keeps a 52 by 52 inside. The corners are painted twice.
void Canvas::frameRect(int x, int y, int width, int height, int thickness, Rgb colour) {
  fillRect(x, y, width, thickness, colour);
  fillRect(x, y + height - thickness, width, thickness, colour);
  fillRect(x, y, thickness, height, colour);
  fillRect(x + width - thickness, y, thickness, height, colour);
}

void Canvas::fillEllipse(Point centre, double rx, double ry, Rgb colour) {
  // Truncation toward zero can cut the bounding box short, so each bound is widened by one; the
  // normalised distance test then decides which pixels are inside.
  for (int y = static_cast<int>(centre.y - ry); y <= static_cast<int>(centre.y + ry) + 1; ++y) {
    for (int x = static_cast<int>(centre.x - rx); x <= static_cast<int>(centre.x + rx) + 1; ++x) {
      const double dx = (x - centre.x) / rx;
      const double dy = (y - centre.y) / ry;
      if (dx * dx + dy * dy <= 1.0) set(x, y, colour);
    }
  }
}

void Canvas::fillTriangle(Point a, Point b, Point c, Rgb colour) {
  // The triangle's bounding box is widened outward to whole pixels before each pixel centre is
  // tested.
  const int left = static_cast<int>(std::floor(std::min({a.x, b.x, c.x})));
  const int right = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x})));
  const int top = static_cast<int>(std::floor(std::min({a.y, b.y, c.y})));
  const int bottom = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y})));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const Point p{static_cast<double>(x), static_cast<double>(y)};
      const double s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
      // Inside points give three cross products of one sign whatever the winding order; a zero,
      // meaning on an edge, counts as inside.
      const bool allSame = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
      if (allSame) set(x, y, colour);
    }
  }
}

// A round-ended stroke: discs stamped along the segment every half pixel.
void Canvas::line(Point from, Point to, double thickness, Rgb colour) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  // Two steps per pixel of length: 100 pixels give 200 steps and 201 discs. At least one step, so
  // a zero-length line still stamps discs at t = 0 and t = 1.
  const int steps = std::max(1, static_cast<int>(length * 2));
  const double radius = thickness / 2;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    fillEllipse({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, radius, radius, colour);
  }
}

void Canvas::polyline(const std::vector<Point>& points, double thickness, Rgb colour) {
  // Each segment is drawn on its own; shared points get a disc from both, which rounds the joins.
  // Fewer than two points draw nothing.
  for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i], thickness, colour);
}

std::string Canvas::png() const {
  std::string rows;
  // Each row holds one filter byte and then three bytes per pixel.
  rows.reserve(static_cast<std::size_t>(m_height) * (1 + 3 * m_width));
  for (int y = 0; y < m_height; ++y) {
    rows += '\0';  // filter type None
    for (int x = 0; x < m_width; ++x) {
      const Rgb p = at(x, y);
      rows += static_cast<char>(p.r);
      rows += static_cast<char>(p.g);
      rows += static_cast<char>(p.b);
    }
  }
  // compressBound gives the worst-case size; compress2 writes the real size back into packedSize,
  // and the buffer is then cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress the picture");
  packed.resize(packedSize);

  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(m_width));
  appendBigEndian(header, static_cast<std::uint32_t>(m_height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace

  // The eight-byte PNG signature.
  std::string out = "\x89PNG\r\n\x1a\n";
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", packed);
  // IEND carries no data; the picture is the single IDAT chunk before it.
  appendChunk(out, "IEND", "");
  return out;
}

}  // namespace samplemedia
