// Sums and differences that stop at the ends of their type instead of wrapping: the times and
// counts made from the site exam server's numbers (an end time from `waktu`, one more `hop`)
// stay on the side of the number line that the server meant.
#pragma once

#include <concepts>
#include <limits>

namespace common {

template <std::signed_integral T>
constexpr T saturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::signed_integral T>
constexpr T saturatingSub(T a, T b) {
  T difference{};
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace common
