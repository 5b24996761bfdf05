// Resource look-up for the builds without a resource compiler: the assembler pulls the files of
// resources/CMakeLists.txt's bitmap list into the binary, each between a start and an end symbol.
#include <cstddef>

#include "resources/dataResource.h"
#include "resources/moduleHandle.h"

namespace {

struct EmbeddedResource {
  int id;
  const unsigned char* begin;
  const unsigned char* end;
};

}  // namespace

// Declares the symbols and defines kEmbeddedResources, one entry per bitmap.
#include "bitmapTable.h"

DataResource findDataResource(int resourceId) {
  for (const EmbeddedResource& resource : kEmbeddedResources) {
    if (resource.id == resourceId) return DataResource{resource.begin, static_cast<std::size_t>(resource.end - resource.begin)};
  }
  return DataResource{};
}

// The arrays need no module handle.
void setModuleHandle(void*) {}
void* moduleHandle() { return nullptr; }
