/*
 * Offers the factory programs to a host's preset browser and turns a chosen preset's load key back
 * into a program number. The factory hands out one provider, whose init declares a single location
 * inside the plug-in and whose metadata call then reports the programs in order. Reporting and
 * reading back share one key table, so the keys a host is given are the ones programFor accepts.
 */
#include "clap/clapPresets.h"

#include <cstring>
#include <new>

#include "clap/clapDescriptor.h"
#include "plugin/pluginInfo.h"
#include "shell/factoryPrograms.h"

namespace {
// The position in the table is the program number. Raising kProgramCount without adding keys still
// compiles but leaves null entries, which programFor would pass to strcmp.
constexpr const char* kLoadKeys[pluginInfo::kProgramCount] = {"0", "1", "2", "3", "4"};

const clap_preset_discovery_provider_descriptor kProviderDescriptor = {
    CLAP_VERSION_DECLARED, "com.coldwire-labs.brickhut-reverb.factory-programs", "Brickhut Reverb programs",
    pluginInfo::kVendorString};

// The provider keeps only the indexer it was made for.
struct provider {
  clap_preset_discovery_provider table;
  const clap_preset_discovery_indexer* indexer;
};

const clap_preset_discovery_indexer* indexerOf(const clap_preset_discovery_provider* p) {
  return static_cast<const provider*>(p->provider_data)->indexer;
}

bool CLAP_CALL providerInit(const clap_preset_discovery_provider* p) {
  const clap_preset_discovery_indexer* indexer = indexerOf(p);
  if (!indexer || !indexer->declare_location) return false;
  // A location inside the plug-in has no path, hence the null; programFor likewise refuses a
  // non-empty one.
  const clap_preset_discovery_location location = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory programs",
                                                   CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
  return indexer->declare_location(indexer, &location);
}

// provider_data holds the address createProvider got from new, so the delete goes through it; p
// points into that same object and is dead afterwards.
void CLAP_CALL providerDestroy(const clap_preset_discovery_provider* p) {
  delete static_cast<provider*>(p->provider_data);
}

bool CLAP_CALL providerMetadata(const clap_preset_discovery_provider*, std::uint32_t kind, const char*,
                                const clap_preset_discovery_metadata_receiver* receiver) {
  if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || !receiver) return false;
  const clap_universal_plugin_id id = {"clap", clapDescriptor::kPluginId};
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    // The calls below describe the preset just begun, so this one comes first. A receiver that
    // answers false ends the listing early, which still counts as success.
    if (!receiver->begin_preset(receiver, kFactoryPrograms[p].name, kLoadKeys[p])) break;
    receiver->add_plugin_id(receiver, &id);
    receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    receiver->add_creator(receiver, pluginInfo::kVendorString);
  }
  return true;
}

const void* CLAP_CALL providerExtension(const clap_preset_discovery_provider*, const char*) { return nullptr; }

std::uint32_t CLAP_CALL providerCount(const clap_preset_discovery_factory*) { return 1; }

const clap_preset_discovery_provider_descriptor* CLAP_CALL providerDescriptorAt(const clap_preset_discovery_factory*,
                                                                                std::uint32_t index) {
  return index == 0 ? &kProviderDescriptor : nullptr;
}

const clap_preset_discovery_provider* CLAP_CALL createProvider(const clap_preset_discovery_factory*,
                                                               const clap_preset_discovery_indexer* indexer,
                                                               const char* id) {
  if (!indexer || !id || std::strcmp(id, kProviderDescriptor.id) != 0) return nullptr;
  // The nothrow form turns a failed allocation into a null result, so no exception crosses the C
  // interface.
  auto* made = new (std::nothrow) provider{};
  if (!made) return nullptr;
  made->table = {&kProviderDescriptor, made, providerInit, providerDestroy, providerMetadata, providerExtension};
  made->indexer = indexer;
  return &made->table;
}

const clap_preset_discovery_factory kFactory = {providerCount, providerDescriptorAt, createProvider};
}  // namespace

const clap_preset_discovery_factory& clapPresets::discoveryFactory() { return kFactory; }

// Keys are compared as whole text, not parsed: "3" gives 3, while "03" gives -1.
int clapPresets::programFor(std::uint32_t kind, const char* location, const char* loadKey) {
  if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || (location && *location) || !loadKey) return -1;
  for (int p = 0; p < pluginInfo::kProgramCount; ++p)
    if (std::strcmp(loadKey, kLoadKeys[p]) == 0) return p;
  return -1;
}
