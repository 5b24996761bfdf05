/*
 * Answers a host's questions about the plug-in's one class and builds instances of it. The host
 * gets the static object from instance(), may ask queryInterface for a later factory interface,
 * reads the class description at index 0 and hands the class id back to createInstance. The
 * class-info calls fill their structs through two shared templates, so every struct version
 * carries the same facts. The only state that changes is the atomic reference count, and reaching
 * zero frees nothing.
 */
#include "vst3/vst3Factory.h"

#include "vst3/vst3Facts.h"
#include "vst3/vst3Plugin.h"
#include "vst3/vst3Text.h"

using namespace vst3;

vst3Factory* vst3Factory::instance() {
  static vst3Factory factory;
  factory.addRef();
  return &factory;
}

const Uid& vst3Factory::classId() {
  static constexpr Uid id = makeUid(vst3Facts::kClassIdWords[0], vst3Facts::kClassIdWords[1],
                                    vst3Facts::kClassIdWords[2], vst3Facts::kClassIdWords[3]);
  return id;
}

tresult VST3CALL vst3Factory::queryInterface(const char* iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // The four interfaces form one chain of single inheritance, so the same pointer serves whichever
  // id was asked for.
  if (sameUid(iid, FUnknown::iid) || sameUid(iid, IPluginFactory::iid) || sameUid(iid, IPluginFactory2::iid) ||
      sameUid(iid, IPluginFactory3::iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 VST3CALL vst3Factory::addRef() { return references.fetch_add(1) + 1; }

// The object is static: the count only answers the host.
uint32 VST3CALL vst3Factory::release() {
  uint32 now = references.load();
  // Stops at zero instead of wrapping round to the largest uint32. A failed exchange reloads now,
  // so the test runs again on the fresh count: from 2 the call answers 1, from 0 it stays 0.
  while (now > 0 && !references.compare_exchange_weak(now, now - 1)) {
  }
  return now > 0 ? now - 1 : 0;
}

tresult VST3CALL vst3Factory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  copyText(info->vendor, pluginInfo::kVendorString);
  copyText(info->url, vst3Facts::kVendorUrl);
  copyText(info->email, vst3Facts::kVendorEmail);
  info->flags = kFactoryFlagsUnicode;
  return kResultOk;
}

namespace {
// PClassInfo, PClassInfo2 and PClassInfoW share their member names; the texts go in as char8 or
// char16 by the field's type.
template <typename Info>
void describeClass(Info* info) {
  // The id is raw bytes, not text, so it is copied whole and never through copyText.
  std::memcpy(info->cid, vst3Factory::classId().bytes, sizeof info->cid);
  info->cardinality = kManyInstances;
  copyText(info->category, vst3Facts::kCategory);
  copyText(info->name, pluginInfo::kEffectName);
}

template <typename Info>
void describeClassFully(Info* info) {
  describeClass(info);
  info->classFlags = vst3Facts::kClassFlags;
  copyText(info->subCategories, vst3Facts::kSubCategories);
  copyText(info->vendor, pluginInfo::kVendorString);
  copyText(info->version, pluginInfo::kVersionText);
  copyText(info->sdkVersion, vst3Facts::kSdkVersion);
}
}  // namespace

tresult VST3CALL vst3Factory::getClassInfo(int32 index, PClassInfo* info) {
  if (!info || index != 0) return kInvalidArgument;
  describeClass(info);
  return kResultOk;
}

tresult VST3CALL vst3Factory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (!info || index != 0) return kInvalidArgument;
  describeClassFully(info);
  return kResultOk;
}

tresult VST3CALL vst3Factory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (!info || index != 0) return kInvalidArgument;
  describeClassFully(info);
  return kResultOk;
}

tresult VST3CALL vst3Factory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // An unknown class is refused before anything is allocated, with *obj already null.
  if (!sameUid(cid, classId())) return kNoInterface;
  vst3Plugin* plugin = vst3Plugin::create();
  if (!plugin) return kOutOfMemory;
  // If the plug-in lacks this interface, *obj stays null and the release below drops the last
  // reference, which deletes the new object.
  const tresult result = plugin->queryInterface(iid, obj);
  plugin->release();  // the creation's reference; the caller holds the one queryInterface gave
  return result;
}

// The run loop the editor needs comes from its frame; nothing here keeps the context.
tresult VST3CALL vst3Factory::setHostContext(FUnknown*) { return kResultOk; }
