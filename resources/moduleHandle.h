// The instance handle of the module our code lives in (the plug-in DLL, or a test program), which
// Windows needs to find the module's own resources rather than the host's.
#pragma once

// Loader thread, from DllMain: keeps the handle for later resource look-ups. Elsewhere a no-op.
void setModuleHandle(void* instance);
// Any thread. The handle kept by setModuleHandle, else the module that contains this code.
void* moduleHandle();
