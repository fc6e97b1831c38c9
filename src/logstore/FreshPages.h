// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Memory just allocated and about to be filled: one call maps its pages,
// where otherwise each would fault on its first write, which costs about
// as much as the call itself on a virtual machine.
namespace FreshPages {

// Maps the whole pages of [p, p + nBytes) for writing; where the system
// cannot, they fault in as they are written, as before.
void Populate(void* p, std::size_t nBytes);

} // namespace FreshPages
