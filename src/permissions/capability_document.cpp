/*
 * Parses a capability JSON document through the record reader's field layouts, then resolves its
 * permission identifiers against the manifests into a Capability. The file-local
 * CapabilityDocument mirrors the JSON keys, and the read_value overloads let the reader descend
 * into the nested remote section. A parse failure returns before any resolution; a resolution
 * failure returns the resolver's error.
 */
#include "permissions/capability_document.h"

#include <array>

#include "config/record_reader.h"

namespace norv::permissions {

namespace {

struct RemoteSection {
  std::vector<std::string> urls;
};

struct CapabilityDocument {
  std::string identifier;
  std::string description;
  bool local = true;
  std::vector<std::string> webviews;
  RemoteSection remote;
  std::vector<std::string> permissions;
};

using records::Field;
using records::Need;
using records::read_member;
using records::RecordLayout;

// Declared ahead of the layout tables, whose entry for the remote member reads a RemoteSection.
bool read_value(json::Cursor& c, RemoteSection& out);

constexpr std::array<Field<RemoteSection>, 1> kRemoteFields{{
    {"urls", Need::Defaulted, &read_member<RemoteSection, &RemoteSection::urls>},
}};
constexpr RecordLayout<RemoteSection> kRemoteLayout{"struct RemoteSection", "struct RemoteSection with 1 element",
                                                    kRemoteFields};

using D = CapabilityDocument;
// Defaulted keys that are absent keep the member's initializer, so a document without "local"
// serves the local origin.
constexpr std::array<Field<D>, 6> kDocumentFields{{
    {"identifier", Need::Required, &read_member<D, &D::identifier>},
    {"description", Need::Defaulted, &read_member<D, &D::description>},
    {"local", Need::Defaulted, &read_member<D, &D::local>},
    {"webviews", Need::Defaulted, &read_member<D, &D::webviews>},
    {"remote", Need::Defaulted, &read_member<D, &D::remote>},
    {"permissions", Need::Required, &read_member<D, &D::permissions>},
}};
constexpr RecordLayout<D> kDocumentLayout{"struct Capability", "struct Capability with 6 elements", kDocumentFields};

bool read_value(json::Cursor& c, RemoteSection& out) { return records::read_record(c, kRemoteLayout, out); }
bool read_value(json::Cursor& c, CapabilityDocument& out) { return records::read_record(c, kDocumentLayout, out); }

}  // namespace

// The description is parsed and checked but not carried into the Capability.
Result<Capability> read_capability(const Manifests& manifests, std::string_view json_text) {
  auto document = records::read_document<CapabilityDocument>(json_text);
  if (!document) return Result<Capability>::failure(document.error());
  // Stops at the first unknown identifier, so "Permission <id> not found" names that one.
  auto grants = resolve_permissions(manifests, document.value().permissions);
  if (!grants) return Result<Capability>::failure(grants.error());
  Capability capability;
  capability.identifier = std::move(document.value().identifier);
  capability.webviews = std::move(document.value().webviews);
  capability.local = document.value().local;
  capability.remote_urls = std::move(document.value().remote.urls);
  capability.grants = std::move(grants.value());
  return Result<Capability>::success(std::move(capability));
}

}  // namespace norv::permissions
