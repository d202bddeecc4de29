#include "zrv/mods/manifest.h"

#include <algorithm>

#include "platform/paths.h"

namespace zrv::mods {
namespace {

using nlohmann::json;
using config::ConfigOption;
using config::ConfigOptionType;
using config::ConfigValue;

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c); };
        if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A member of an option object: MissingConfigSchemaField when required and
// absent, IncorrectConfigSchemaType when present with another type.
template <typename Check>
ModOpenError option_member(const json& option, const char* key, bool required, Check is_right_type,
                           const json*& out, std::string& error_param) {
    out = nullptr;
    auto it = option.is_object() ? option.find(key) : option.end();
    if (!option.is_object() || it == option.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingConfigSchemaField;
        }
        return ModOpenError::Good;
    }
    if (!is_right_type(*it)) {
        error_param = key;
        return ModOpenError::IncorrectConfigSchemaType;
    }
    out = &*it;
    return ModOpenError::Good;
}

bool is_string(const json& j) { return j.is_string(); }
bool is_number(const json& j) { return j.is_number(); }
bool is_bool(const json& j) { return j.is_boolean(); }
bool is_string_array(const json& j) {
    if (!j.is_array()) return false;
    for (const json& e : j) {
        if (!e.is_string()) return false;
    }
    return true;
}

ModOpenError parse_option(const json& element, ConfigOption& option, std::string& error_param) {
    const json* m = nullptr;
    ModOpenError e;
    if ((e = option_member(element, "id", true, is_string, m, error_param)) != ModOpenError::Good) return e;
    option.id = m->get<std::string>();
    if ((e = option_member(element, "name", true, is_string, m, error_param)) != ModOpenError::Good) return e;
    option.name = m->get<std::string>();
    if ((e = option_member(element, "description", false, is_string, m, error_param)) != ModOpenError::Good) return e;
    if (m != nullptr) option.description = m->get<std::string>();
    if ((e = option_member(element, "type", true, is_string, m, error_param)) != ModOpenError::Good) return e;
    const auto& kinds = config::config_option_type_names();
    auto kind = kinds.find(m->get<std::string>());
    if (kind == kinds.end()) {
        error_param = "type";
        return ModOpenError::IncorrectConfigSchemaType;
    }
    option.type = kind->second;
    switch (option.type) {
        case ConfigOptionType::Enum: {
            config::ConfigOptionEnum payload;
            if ((e = option_member(element, "options", false, is_string_array, m, error_param)) != ModOpenError::Good)
                return e;
            if (m != nullptr) {
                for (const json& choice : *m) {
                    const std::string text = choice.get<std::string>();
                    for (const auto& taken : payload.options) {
                        if (equal_ignoring_ascii_case(taken.key, text)) {
                            error_param = "options";
                            return ModOpenError::DuplicateEnumStrings;
                        }
                    }
                    payload.options.push_back({uint32_t(payload.options.size()), text, text});
                }
            }
            if ((e = option_member(element, "default", false, is_string, m, error_param)) != ModOpenError::Good)
                return e;
            if (m != nullptr) {
                const std::string wanted = m->get<std::string>();
                bool found = false;
                for (const auto& choice : payload.options) {
                    if (equal_ignoring_ascii_case(choice.key, wanted)) {
                        payload.default_value = choice.value;
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    error_param = "default";
                    return ModOpenError::InvalidConfigSchemaDefault;
                }
            }
            option.payload = payload;
            break;
        }
        case ConfigOptionType::Number: {
            config::ConfigOptionNumber payload;
            struct Field {
                const char* key;
                double* out;
            } fields[] = {{"min", &payload.min}, {"max", &payload.max}, {"step", &payload.step}};
            for (const Field& f : fields) {
                if ((e = option_member(element, f.key, false, is_number, m, error_param)) != ModOpenError::Good) return e;
                if (m != nullptr) *f.out = m->get<double>();
            }
            if ((e = option_member(element, "precision", false, is_number, m, error_param)) != ModOpenError::Good)
                return e;
            if (m != nullptr) {
                // Truncated; kept within what an int holds.
                const double p = m->get<double>();
                payload.precision = p >= 0 ? int32_t(std::min(p, 2147483647.0)) : int32_t(std::max(p, -2147483648.0));
            }
            if ((e = option_member(element, "percent", false, is_bool, m, error_param)) != ModOpenError::Good) return e;
            if (m != nullptr) payload.percent = m->get<bool>();
            if ((e = option_member(element, "default", false, is_number, m, error_param)) != ModOpenError::Good)
                return e;
            if (m != nullptr) payload.default_value = m->get<double>();
            option.payload = payload;
            break;
        }
        case ConfigOptionType::String: {
            config::ConfigOptionString payload;
            if ((e = option_member(element, "default", false, is_string, m, error_param)) != ModOpenError::Good)
                return e;
            if (m != nullptr) payload.default_value = m->get<std::string>();
            option.payload = payload;
            break;
        }
        case ConfigOptionType::Bool: {
            config::ConfigOptionBool payload;
            if ((e = option_member(element, "default", false, is_bool, m, error_param)) != ModOpenError::Good) return e;
            if (m != nullptr) payload.default_value = m->get<bool>();
            option.payload = payload;
            break;
        }
        default:
            error_param = "type";
            return ModOpenError::IncorrectConfigSchemaType;
    }
    return ModOpenError::Good;
}

// The values a "disabled_from" or "hidden_from" member stands for; empty
// when it is invalid.
std::vector<ConfigValue> dependency_values(const json& member, const config::Config& config, std::string& source_id) {
    std::vector<ConfigValue> values;
    if (!member.is_object()) return values;
    auto id = member.find("id");
    auto matches = member.find("matches");
    if (id == member.end() || !id->is_string() || matches == member.end()) return values;
    source_id = id->get<std::string>();
    if (!config.has_option(source_id)) return values;
    const ConfigOption& source = config.get_option(source_id);
    if (source.type == ConfigOptionType::Enum) {
        if (!matches->is_array()) return values;
        const auto& choices = std::get<config::ConfigOptionEnum>(source.payload).options;
        for (const json& m : *matches) {
            if (!m.is_string()) break;
            const std::string text = m.get<std::string>();
            auto it = std::find_if(choices.begin(), choices.end(),
                                   [&](const auto& c) { return equal_ignoring_ascii_case(c.key, text); });
            if (it == choices.end()) break;
            values.emplace_back(it->value);
        }
    } else if (source.type == ConfigOptionType::Bool && matches->is_boolean()) {
        values.emplace_back(matches->get<bool>());
    }
    return values;
}

ModOpenError parse_mod_config_schema(const json& options, std::string& error_param, config::Config* config) {
    for (const json& element : options) {
        ConfigOption option;
        ModOpenError e = parse_option(element, option, error_param);
        if (e != ModOpenError::Good) return e;
        if (config != nullptr) config->add_option(option);
    }
    if (config == nullptr) {
        return ModOpenError::Good;
    }
    for (const json& element : options) {
        const std::string id = element.at("id").get<std::string>();
        struct Rule {
            const char* key;
            ModOpenError error;
            bool hidden;
        } rules[] = {{"disabled_from", ModOpenError::InvalidDisableOptionDependency, false},
                     {"hidden_from", ModOpenError::InvalidHiddenOptionDependency, true}};
        for (const Rule& r : rules) {
            auto it = element.find(r.key);
            if (it == element.end()) continue;
            std::string source_id;
            const std::vector<ConfigValue> values = dependency_values(*it, *config, source_id);
            if (values.empty()) {
                error_param = r.key;
                return r.error;
            }
            if (r.hidden) {
                config->add_option_hidden_dependency(id, source_id, values);
            } else {
                config->add_option_disable_dependency(id, source_id, values);
            }
        }
    }
    return ModOpenError::Good;
}

ModOpenError parse_dependency_list(ModManifest& manifest, const json& object, const char* key, bool optional,
                                   std::string& error_param) {
    std::vector<std::string> texts;
    ModOpenError e = get_json_string_array(texts, object, key, false, error_param);
    if (e != ModOpenError::Good) return e;
    for (const std::string& text : texts) {
        Dependency d;
        if (!parse_dependency(text, d)) {
            error_param = text;
            return ModOpenError::InvalidDependencyString;
        }
        d.optional = optional;
        manifest.dependencies_by_id.emplace(d.mod_id, manifest.dependencies.size());
        manifest.dependencies.push_back(std::move(d));
    }
    return ModOpenError::Good;
}

}  // namespace

bool is_valid_mod_id(std::string_view id) {
    return id.size() <= kMaxModIdLength && platform::is_safe_path_component(id);
}

bool validate_dependency_id(const std::string& text) {
    if (text == "." || text == "*") return true;
    if (text.empty()) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(text[0])) return false;
    for (char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool parse_dependency(const std::string& text, Dependency& dependency) {
    if (text.empty()) return false;
    const size_t colon = text.find(':');
    Dependency d;
    d.mod_id = text.substr(0, colon);
    if (colon != std::string::npos && !Version::from_string(text.substr(colon + 1), d.version)) {
        return false;
    }
    if (!validate_dependency_id(d.mod_id)) return false;
    dependency = std::move(d);
    return true;
}

ModOpenError get_json_string(std::string& out, const json& object, const std::string& key, bool required,
                             std::string& error_param, const std::string& default_value) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        out = default_value;
        return ModOpenError::Good;
    }
    if (!it->is_string()) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    out = it->get<std::string>();
    return ModOpenError::Good;
}

ModOpenError get_json_bool(bool& out, const json& object, const std::string& key, bool required,
                           std::string& error_param, bool default_value) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        out = default_value;
        return ModOpenError::Good;
    }
    if (!it->is_boolean()) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    out = it->get<bool>();
    return ModOpenError::Good;
}

ModOpenError get_json_string_array(std::vector<std::string>& out, const json& object, const std::string& key,
                                   bool required, std::string& error_param) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            error_param = key;
            return ModOpenError::MissingManifestField;
        }
        return ModOpenError::Good;
    }
    if (!is_string_array(*it)) {
        error_param = key;
        return ModOpenError::IncorrectManifestFieldType;
    }
    for (const json& e : *it) out.push_back(e.get<std::string>());
    return ModOpenError::Good;
}

ModOpenError parse_manifest_version(Version& version, const json& object, const std::string& key,
                                    std::string& error_param, ModOpenError bad_text_error) {
    std::string text;
    ModOpenError e = get_json_string(text, object, key, true, error_param);
    if (e != ModOpenError::Good) return e;
    if (!Version::from_string(text, version)) {
        error_param = text;
        return bad_text_error;
    }
    return ModOpenError::Good;
}

ModOpenError parse_manifest(ModManifest& manifest, const std::vector<char>& data, std::string& error_param,
                            config::Config* config) {
    const json object = json::parse(data.begin(), data.end(), nullptr, false, false);
    if (object.is_discarded()) return ModOpenError::FailedToParseManifest;
    if (!object.is_object()) return ModOpenError::InvalidManifestSchema;
    ModOpenError e;
    std::string game_id;
    if ((e = get_json_string(game_id, object, "game_id", true, error_param)) != ModOpenError::Good) return e;
    manifest.mod_game_ids.push_back(game_id);
    if ((e = get_json_string(manifest.mod_id, object, "id", true, error_param)) != ModOpenError::Good) return e;
    if (!is_valid_mod_id(manifest.mod_id)) {
        error_param = "id";
        return ModOpenError::InvalidManifestSchema;
    }
    if ((e = get_json_string(manifest.display_name, object, "display_name", true, error_param)) != ModOpenError::Good)
        return e;
    if ((e = get_json_string(manifest.description, object, "description", false, error_param)) != ModOpenError::Good)
        return e;
    if ((e = get_json_string(manifest.short_description, object, "short_description", false, error_param)) !=
        ModOpenError::Good)
        return e;
    if ((e = parse_manifest_version(manifest.version, object, "version", error_param,
                                    ModOpenError::InvalidVersionString)) != ModOpenError::Good)
        return e;
    if ((e = get_json_string_array(manifest.authors, object, "authors", true, error_param)) != ModOpenError::Good)
        return e;
    if ((e = parse_manifest_version(manifest.minimum_zrv_version, object, "minimum_zrv_version", error_param,
                                    ModOpenError::InvalidMinimumZrvVersionString)) != ModOpenError::Good)
        return e;
    if ((e = get_json_bool(manifest.enabled_by_default, object, "enabled_by_default", false, error_param, true)) !=
        ModOpenError::Good)
        return e;
    if ((e = get_json_bool(manifest.custom_gamemode, object, "custom_gamemode", false, error_param, false)) !=
        ModOpenError::Good)
        return e;
    if ((e = parse_dependency_list(manifest, object, "dependencies", false, error_param)) != ModOpenError::Good)
        return e;
    if ((e = parse_dependency_list(manifest, object, "optional_dependencies", true, error_param)) != ModOpenError::Good)
        return e;
    if (auto libs = object.find("native_libraries"); libs != object.end()) {
        if (!libs->is_object()) {
            error_param = "native_libraries";
            return ModOpenError::IncorrectManifestFieldType;
        }
        for (const auto& [name, exports] : libs->items()) {
            if (!is_string_array(exports)) {
                error_param = "native_libraries";
                return ModOpenError::IncorrectManifestFieldType;
            }
            NativeLibraryManifest lib{name, {}};
            for (const json& x : exports) lib.exports.push_back(x.get<std::string>());
            manifest.native_libraries.push_back(std::move(lib));
        }
    }
    if (auto schema = object.find("config_schema"); schema != object.end()) {
        if (!schema->is_object()) {
            error_param = "config_schema";
            return ModOpenError::IncorrectManifestFieldType;
        }
        auto options = schema->find("options");
        if (options == schema->end()) {
            error_param = "options";
            return ModOpenError::MissingConfigSchemaField;
        }
        if (!options->is_array()) {
            error_param = "options";
            return ModOpenError::IncorrectManifestFieldType;
        }
        if ((e = parse_mod_config_schema(*options, error_param, config)) != ModOpenError::Good) return e;
    }
    return ModOpenError::Good;
}

bool parse_mod_config_storage(const std::string& mod_id, config::Config& config) {
    return config.load_config([&](json& document) {
        auto id = document.find("mod_id");
        auto storage = document.find("storage");
        return document.is_object() && id != document.end() && id->is_string() && id->get<std::string>() == mod_id &&
               storage != document.end() && storage->is_object();
    });
}

}  // namespace zrv::mods
