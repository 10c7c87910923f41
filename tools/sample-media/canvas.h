// A small RGB picture in memory with the few shapes the sample bank's pictures need, and its
// encoding as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplemedia {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Point {
  double x = 0, y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);

  int width() const { return m_width; }
  int height() const { return m_height; }
  Rgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

  // Shapes are clipped to the picture; coordinates are pixel centres.
  void fillRect(int x, int y, int width, int height, Rgb colour);
  void frameRect(int x, int y, int width, int height, int thickness, Rgb colour);
  void fillEllipse(Point centre, double rx, double ry, Rgb colour);
  void fillTriangle(Point a, Point b, Point c, Rgb colour);
  void line(Point from, Point to, double thickness, Rgb colour);
  void polyline(const std::vector<Point>& points, double thickness, Rgb colour);

  // The picture as a PNG file: 8-bit RGB, no interlace.
  std::string png() const;

 private:
  void set(int x, int y, Rgb colour);

  int m_width;
  int m_height;
  std::vector<Rgb> m_pixels;
};

}  // namespace samplemedia
