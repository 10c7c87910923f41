// The drawings: sizes and colours chosen so that each picture reads clearly at its own size in
// the sample page.
#include "tools/sample-media/pictures.h"

namespace samplemedia {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kInk{40, 40, 40};
constexpr Rgb kYellow{250, 204, 21};
constexpr Rgb kBlue{37, 99, 235};

}  // namespace

Canvas patternPicture() {
  // Width is 12*2 + 8*56 + 7*10 = 542 and height is 12*2 + 56 = 80.
  constexpr int kBox = 56, kGap = 10, kCount = 8, kMargin = 12;
  Canvas picture(kMargin * 2 + kCount * kBox + (kCount - 1) * kGap, kMargin * 2 + kBox, kWhite);
  for (int i = 0; i < kCount; ++i) {
    // Each box starts 66 pixels after the one before, so box 3 starts at x = 210.
    const int x = kMargin + i * (kBox + kGap);
    // Even indices are yellow, so the first box is yellow.
    picture.fillRect(x, kMargin, kBox, kBox, i % 2 == 0 ? kYellow : kBlue);
    picture.frameRect(x, kMargin, kBox, kBox, 2, kInk);
  }
  return picture;
}

Canvas cellPicture() {
  // Layers are painted back to front, each inside the one before: a 12-pixel wall band, then a
  // 4-pixel membrane band around the cytoplasm.
  Canvas picture(420, 280, kWhite);
  picture.fillRect(20, 20, 300, 240, Rgb{34, 120, 50});   // cell wall
  picture.fillRect(32, 32, 276, 216, Rgb{120, 170, 90});  // membrane
  picture.fillRect(36, 36, 268, 208, Rgb{200, 232, 170}); // cytoplasm
  // The vacuole spans x 90..290 and y 80..220, inside the cytoplasm; the nucleus is painted after
  // it and covers it wherever they meet.
  picture.fillEllipse({190, 150}, 100, 70, Rgb{170, 215, 245});  // vacuole
  picture.fillEllipse({90, 86}, 36, 32, Rgb{110, 60, 150});      // nucleus
  picture.fillEllipse({98, 80}, 11, 10, Rgb{60, 25, 90});        // nucleolus
  // The arrow comes from the right margin and ends at the nucleus's edge.
  const Point tip{130, 86};
  // The shaft ends at (150, 80), which lies inside the head triangle, so shaft and head join
  // without a gap.
  picture.line({400, 40}, {150, 80}, 5, kInk);
  picture.fillTriangle(tip, {154, 68}, {160, 94}, kInk);
  return picture;
}

Canvas graphPicture(Trend trend) {
  constexpr int kWidth = 220, kHeight = 150;
  // The plot area runs from x 24 to 208 and from y 12 to 126; y grows downward.
  constexpr int kLeft = 24, kRight = kWidth - 12, kTop = 12, kBottom = kHeight - 24;
  Canvas picture(kWidth, kHeight, kWhite);
  // Grid lines fall at x 60, 96, 132, 168 and 204 and at y 96, 66 and 36, and are drawn before the
  // axes.
  for (int x = kLeft + 36; x < kRight; x += 36) picture.fillRect(x, kTop, 1, kBottom - kTop, Rgb{220, 220, 220});
  for (int y = kBottom - 30; y > kTop; y -= 30) picture.fillRect(kLeft, y, kRight - kLeft, 1, Rgb{220, 220, 220});
  picture.line({kLeft, kTop}, {kLeft, kBottom}, 3, kInk);
  picture.line({kLeft, kBottom}, {kRight, kBottom}, 3, kInk);

  // Because y grows downward, high (26) is above low (112), and middle is 69; x0 is 38, x1 is 194
  // and xm is 116.
  const double low = kBottom - 14, high = kTop + 14, middle = (low + high) / 2;
  const double x0 = kLeft + 14, x1 = kRight - 14, xm = (x0 + x1) / 2;
  std::vector<Point> course;
  switch (trend) {
    // The middle point sits 6 pixels off the straight course so that the line bends; Falling runs
    // from high on the left to low on the right.
    case Trend::Falling: course = {{x0, high}, {xm, middle + 6}, {x1, low}}; break;
    case Trend::Flat: course = {{x0, middle}, {x1, middle}}; break;
    case Trend::Rising: course = {{x0, low}, {xm, middle - 6}, {x1, high}}; break;
    case Trend::UpAndDown: course = {{x0, low}, {xm, high}, {x1, low}}; break;
  }
  picture.polyline(course, 5, kBlue);
  return picture;
}

}  // namespace samplemedia
