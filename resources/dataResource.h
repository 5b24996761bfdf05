// The bytes of one "DATA" resource compiled into this binary: RC resources of the DLL on Windows,
// the files the assembler embeds elsewhere. The bytes stay valid as long as the module is loaded.
#pragma once

#include <cstddef>

struct DataResource {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// Any thread. An unknown id answers an empty DataResource.
DataResource findDataResource(int resourceId);
