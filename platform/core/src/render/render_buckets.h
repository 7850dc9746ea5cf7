#pragma once
// Bucket layout of a render: the data window cut into squares of the bucket size, in the
// order the options' "bucket_scanning" asks for.
#include <string_view>
#include <vector>

namespace ox::render {

// Inclusive pixel box, as the drivers see display and data windows.
struct Window {
  int min_x = 0, min_y = 0, max_x = -1, max_y = -1;
  int Width() const { return max_x - min_x + 1; }
  int Height() const { return max_y - min_y + 1; }
  bool Empty() const { return max_x < min_x || max_y < min_y; }
};

struct Bucket {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Bucket&) const = default;
};

// Orders of the "bucket_scanning" enumeration.
enum class Scanning { Top, Bottom, Left, Right, Random, Woven, Spiral, Hilbert, List };

// The order of a value name ("top", "bottom", "left", "right", "random", "woven",
// "spiral", "hilbert", "list"); Top for any other name.
Scanning ScanningOfName(std::string_view name);

struct BucketOrigin {
  float x = 0, y = 0;
};

// Buckets covering `data` (each pixel exactly once) in scanning order. With
// Scanning::List only the buckets at the listed origins are made, clipped to `data`.
// A bucket size below 1 counts as 1.
std::vector<Bucket> MakeBuckets(const Window& data, int bucket_size, Scanning scanning,
                                const std::vector<BucketOrigin>& list = {});

}  // namespace ox::render
