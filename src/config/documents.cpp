/*
 * Exposes three byte blobs linked into the executable as read-only text. Each blob is bounded by a
 * start symbol and an end symbol. Each view borrows that storage rather than copying it, and its
 * length is the distance between the two symbols.
 */
#include "config/documents.h"

extern "C" {
// The declarations have C linkage, so their names are unmangled and can match symbols defined
// outside C++.
extern const unsigned char norv_document_norv_json[];
extern const unsigned char norv_document_norv_json_end[];
extern const unsigned char norv_document_app_config[];
extern const unsigned char norv_document_app_config_end[];
extern const unsigned char norv_document_capability[];
extern const unsigned char norv_document_capability_end[];
}

namespace norv {

namespace {
// The length is the pointer difference, so the end symbol must lie just past the last byte of the
// same blob.
std::string_view bytes(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::string_view norv_json_text() { return bytes(norv_document_norv_json, norv_document_norv_json_end); }
std::string_view app_config_text() { return bytes(norv_document_app_config, norv_document_app_config_end); }
std::string_view capability_text() { return bytes(norv_document_capability, norv_document_capability_end); }

}  // namespace norv
