// The pictures that the sample bank's questions ask about.
#pragma once

#include "tools/sample-media/canvas.h"

namespace samplemedia {

// A row of eight boxes, yellow and blue in turn: the pattern repeats every two boxes and the
// first box is yellow.
Canvas patternPicture();

// A plant cell (wall, membrane, vacuole, nucleus) with an arrow pointing at the nucleus.
Canvas cellPicture();

enum class Trend { Falling, Flat, Rising, UpAndDown };

// A line graph over axes with a light grid; the line's course is `trend`.
Canvas graphPicture(Trend trend);

}  // namespace samplemedia
