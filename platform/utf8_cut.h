// Where a caption may be cut when it is copied into a caller's buffer (not part of the
// service's API).
#pragma once

#include <cstddef>
#include <string>

namespace WindowServiceInternal {

// How many leading bytes of the caption fit into limit bytes without cutting a UTF-8 character
// in two: caption.size() when it all fits. A byte that is not part of a well-formed sequence
// counts as a character of its own, so such bytes come back as they are and a cut may fall right
// after any of them.
size_t Utf8CutLength(const std::string& caption, size_t limit);

}  // namespace WindowServiceInternal
