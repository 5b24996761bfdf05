// Resource look-up for the builds without a resource compiler: the bitmaps are byte arrays that the
// build generates from the files that bitmaps.rc lists.
#include <cstddef>

#include "resources/dataResource.h"
#include "resources/moduleHandle.h"

namespace {

struct EmbeddedResource {
  int id;
  const unsigned char* bytes;
  const std::size_t* size;
};

}  // namespace

// Declares the generated arrays and defines kEmbeddedResources, one entry per bitmaps.rc line.
#include "embeddedResourceTable.h"

DataResource findDataResource(int resourceId) {
  for (const EmbeddedResource& resource : kEmbeddedResources) {
    if (resource.id == resourceId) return DataResource{resource.bytes, *resource.size};
  }
  return DataResource{};
}

// The arrays need no module handle.
void setModuleHandle(void*) {}
void* moduleHandle() { return nullptr; }
