/*
 * Reads the application configuration from JSON text. Each record is described as a constexpr
 * table of fields, and the table is handed to the generic record reader. The four read_value
 * overloads each bind one record type to its layout through read_record. read_app_config reads a
 * whole text as an AppConfig through read_document.
 */
#include "config/app_config.h"

#include <array>

#include "config/record_reader.h"

namespace norv {

using records::Field;
using records::Need;
using records::read_member;
using records::RecordLayout;

// Readers of the nested records, declared before the tables that use them.
bool read_value(json::Cursor& c, SecurityConfig& out);
bool read_value(json::Cursor& c, AppSection& out);
bool read_value(json::Cursor& c, BuildSection& out);
bool read_value(json::Cursor& c, AppConfig& out);

namespace {

// Fields are listed in each struct's declaration order. In these tables only AppConfig's
// product_name, version and identifier are Required; every other field is Defaulted.
constexpr std::array<Field<SecurityConfig>, 2> kSecurityFields{{
    {"headers", Need::Defaulted, &read_member<SecurityConfig, &SecurityConfig::headers>},
    {"csp", Need::Defaulted, &read_member<SecurityConfig, &SecurityConfig::csp>},
}};
// The second text states the field count, so it must change together with the array size whenever
// a field is added or removed.
constexpr RecordLayout<SecurityConfig> kSecurityLayout{"struct SecurityConfig", "struct SecurityConfig with 2 elements",
                                                       kSecurityFields};

constexpr std::array<Field<AppSection>, 2> kAppSectionFields{{
    {"global_api", Need::Defaulted, &read_member<AppSection, &AppSection::global_api>},
    {"security", Need::Defaulted, &read_member<AppSection, &AppSection::security>},
}};
constexpr RecordLayout<AppSection> kAppSectionLayout{"struct AppSection", "struct AppSection with 2 elements",
                                                     kAppSectionFields};

constexpr std::array<Field<BuildSection>, 1> kBuildFields{{
    {"frontend_dist", Need::Defaulted, &read_member<BuildSection, &BuildSection::frontend_dist>},
}};
constexpr RecordLayout<BuildSection> kBuildLayout{"struct BuildSection", "struct BuildSection with 1 element",
                                                  kBuildFields};

constexpr std::array<Field<AppConfig>, 6> kAppConfigFields{{
    {"product_name", Need::Required, &read_member<AppConfig, &AppConfig::product_name>},
    {"version", Need::Required, &read_member<AppConfig, &AppConfig::version>},
    {"identifier", Need::Required, &read_member<AppConfig, &AppConfig::identifier>},
    {"build", Need::Defaulted, &read_member<AppConfig, &AppConfig::build>},
    {"app", Need::Defaulted, &read_member<AppConfig, &AppConfig::app>},
    {"main_binary_name", Need::Defaulted, &read_member<AppConfig, &AppConfig::main_binary_name>},
}};
constexpr RecordLayout<AppConfig> kAppConfigLayout{"struct AppConfig", "struct AppConfig with 6 elements",
                                                   kAppConfigFields};

}  // namespace

bool read_value(json::Cursor& c, SecurityConfig& out) { return records::read_record(c, kSecurityLayout, out); }
bool read_value(json::Cursor& c, AppSection& out) { return records::read_record(c, kAppSectionLayout, out); }
bool read_value(json::Cursor& c, BuildSection& out) { return records::read_record(c, kBuildLayout, out); }
bool read_value(json::Cursor& c, AppConfig& out) { return records::read_record(c, kAppConfigLayout, out); }

// The whole text must form one AppConfig; any error comes back as the Result's failure.
Result<AppConfig> read_app_config(std::string_view json_text) { return records::read_document<AppConfig>(json_text); }

}  // namespace norv
