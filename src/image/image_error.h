// The one error type of the image layer: a file that cannot be opened, read, decoded
// or written. The message names the file and says what went wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace turnel {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace turnel
