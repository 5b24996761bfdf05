// The module's one factory: the class's description, and new instances of it. A static object,
// alive for the module's life; the host's references only count.
#pragma once

#include <atomic>

#include "vst3/vst3Interfaces.h"

class vst3Factory : public vst3::IPluginFactory3 {
 public:
  // The module's factory, with one reference for the caller. Any thread.
  static vst3Factory* instance();

  // The class id in this platform's byte order.
  static const vst3::Uid& classId();

  // FUnknown; any thread.
  vst3::tresult VST3CALL queryInterface(const char* iid, void** obj) override;
  vst3::uint32 VST3CALL addRef() override;
  vst3::uint32 VST3CALL release() override;
  // IPluginFactory, IPluginFactory2, IPluginFactory3; the host's UI thread.
  vst3::tresult VST3CALL getFactoryInfo(vst3::PFactoryInfo* info) override;
  vst3::int32 VST3CALL countClasses() override { return 1; }
  vst3::tresult VST3CALL getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override;
  vst3::tresult VST3CALL createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
  vst3::tresult VST3CALL getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override;
  vst3::tresult VST3CALL getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override;
  vst3::tresult VST3CALL setHostContext(vst3::FUnknown* context) override;

 private:
  vst3Factory() = default;
  std::atomic<vst3::uint32> references{0};
};
