// Mutations that keep a JSON or XML document a document, for the targets whose readers take
// one. Byte flips seldom keep a nested document parseable, so from an empty corpus the fuzzer
// would spend its time in the parser's error paths; these mutate the parsed tree instead (add,
// drop, rename, copy, retype a node) and write it back out, with keys, names and values taken
// from the run's dictionary (-dict=). Some inputs still go through libFuzzer's own byte
// mutations, so broken documents keep being tried. A target uses one with
// QE_FUZZ_MUTATE_AS(Json) or QE_FUZZ_MUTATE_AS(Xml).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "Mutation.h"

namespace qe_fuzz {

// ---- JSON

using Json = nlohmann::json;

// Text that is not UTF-8 (a byte-mutated string) is written with replacement characters.
inline std::string jsonText(const nlohmann::json& doc, int indent) {
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline void collect(Json& j, std::vector<Json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (Json& child : j) collect(child, out);
}

// Names the document already holds (keys and strings): a reader's references (a slot's bone,
// an animation's slot) only lead somewhere when they name what is there.
inline std::vector<std::string>& named() {
    static std::vector<std::string> list;
    return list;
}

inline void collectNames(const Json& j) {
    if (j.is_string()) named().push_back(j.get<std::string>());
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) named().push_back(it.key());
    if (j.is_structured())
        for (const Json& child : j) collectNames(child);
}

// The dictionary's JSON strings, unquoted (the keys a reader looks for), or a name in use.
inline std::string jsonKey(Random& r) {
    if (!named().empty() && r.oneIn(3)) return named()[r.below(named().size())];
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list;
        for (const std::string& w : words()) {
            Json parsed = Json::parse(w, nullptr, false);
            if (parsed.is_string()) list.push_back(parsed.get<std::string>());
        }
        return list;
    }();
    if (keys.empty() || r.oneIn(8)) return mutateBytes("a", 8);
    return keys[r.below(keys.size())];
}

inline Json jsonValue(Random& r, const std::vector<Json*>& nodes) {
    switch (r.below(7)) {
        case 0: {
            double v = number(r);
            if (v >= -9e18 && v <= 9e18 && v == static_cast<double>(static_cast<long long>(v)))
                return static_cast<long long>(v);
            return v;
        }
        case 1: return r.oneIn(2);
        case 2: return r.oneIn(3) ? Json() : r.oneIn(2) ? Json::object() : Json::array();
        case 3: return Json::array({number(r), number(r)});
        case 4:
            if (!nodes.empty()) return *nodes[r.below(nodes.size())];
            [[fallthrough]];
        case 5: return jsonKey(r);
        default:
            if (!words().empty()) {
                Json parsed = Json::parse(words()[r.below(words().size())], nullptr, false);
                if (!parsed.is_discarded()) return parsed;
            }
            return number(r);
    }
}

inline void mutateJsonOnce(Json& doc, Random& r) {
    std::vector<Json*> nodes;
    collect(doc, nodes);
    named().clear();
    collectNames(doc);
    Json& at = *nodes[r.below(nodes.size())];
    switch (r.below(9)) {
        case 0:
            if (at.is_object()) {
                at[jsonKey(r)] = jsonValue(r, nodes);
                return;
            }
            break;
        case 1:
            if (at.is_object() && !at.empty()) {
                auto it = at.begin();
                std::advance(it, r.below(at.size()));
                if (r.oneIn(2)) {
                    Json moved = *it;
                    std::string key = jsonKey(r);
                    at.erase(it);
                    at[key] = std::move(moved);
                } else {
                    at.erase(it);
                }
                return;
            }
            break;
        case 2:
            if (at.is_array()) {
                size_t where = r.below(at.size() + 1);
                Json item = !at.empty() && r.oneIn(2) ? at[r.below(at.size())] : jsonValue(r, nodes);
                at.insert(at.begin() + static_cast<std::ptrdiff_t>(where), std::move(item));
                return;
            }
            break;
        case 3:
            if (at.is_array() && !at.empty()) {
                at.erase(at.begin() + static_cast<std::ptrdiff_t>(r.below(at.size())));
                return;
            }
            break;
        case 4:
            if (at.is_string()) {
                at = mutateBytes(at.get<std::string>(), 64);
                return;
            }
            if (at.is_number()) {
                double v = at.get<double>();
                double next[] = {v + 1, v - 1, -v, v * 2, v / 2, number(r)};
                at = next[r.below(6)];
                return;
            }
            break;
        case 5:
            at = r.oneIn(2) ? Json::array({at}) : Json::object({{jsonKey(r), at}});
            return;
        case 6: {
            Json copy = *nodes[r.below(nodes.size())];
            at = std::move(copy);
            return;
        }
        default: break;
    }
    at = jsonValue(r, nodes);
}

inline size_t mutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    Random r(seed);
    Json doc = Json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) {
        if (!r.oneIn(4)) return LLVMFuzzerMutate(data, size, maxSize);
        doc = Json::object();
    } else if (r.oneIn(6)) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    for (size_t i = 0, n = 1 + r.below(3); i < n; ++i) mutateJsonOnce(doc, r);
    size_t written = emit(jsonText(doc, r.oneIn(4) ? 1 : -1), data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

inline size_t crossJson(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, uint8_t* out,
                        size_t maxSize, unsigned seed) {
    Random r(seed);
    Json into = Json::parse(a, a + aSize, nullptr, false), from = Json::parse(b, b + bSize, nullptr, false);
    if (into.is_discarded() || from.is_discarded()) return 0;
    std::vector<Json*> intoNodes, fromNodes;
    collect(into, intoNodes);
    collect(from, fromNodes);
    named().clear();
    collectNames(into);
    Json& at = *intoNodes[r.below(intoNodes.size())];
    Json piece = *fromNodes[r.below(fromNodes.size())];
    if (at.is_object() && r.oneIn(2)) at[jsonKey(r)] = std::move(piece);
    else if (at.is_array() && r.oneIn(2)) at.push_back(std::move(piece));
    else at = std::move(piece);
    return emit(jsonText(into, -1), out, maxSize);
}

// ---- XML

inline bool isName(const std::string& w) {
    if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
    for (char c : w)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':')) return false;
    return true;
}

inline std::string xmlName(Random& r) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const std::string& w : words())
            if (isName(w)) list.push_back(w);
        return list;
    }();
    if (names.empty() || r.oneIn(16)) return "a";
    return names[r.below(names.size())];
}

inline std::string xmlValue(Random& r) {
    if (r.oneIn(3) || words().empty()) {
        std::ostringstream s;
        s << number(r);
        return s.str();
    }
    if (r.oneIn(4)) return mutateBytes(words()[r.below(words().size())], 32);
    return words()[r.below(words().size())];
}

// Dictionary words that are whole pieces of XML ("<key>speed</key><real>1</real>"), and those
// that are one attribute ('width="8"'): a document's shape comes in one step, not in five.
inline const std::vector<std::string>& xmlPieces() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> found;
        for (const std::string& w : words()) {
            pugi::xml_document piece;
            if (!w.empty() && w[0] == '<' && piece.load_string(w.c_str(), pugi::parse_default | pugi::parse_fragment) &&
                piece.first_child().type() == pugi::node_element)
                found.push_back(w);
        }
        return found;
    }();
    return list;
}

inline bool xmlAttribute(Random& r, std::string& name, std::string& value) {
    static const std::vector<std::pair<std::string, std::string>> list = [] {
        std::vector<std::pair<std::string, std::string>> found;
        for (const std::string& w : words()) {
            size_t start = w.find_first_not_of(' '), eq = w.find("=\""), end = w.size() - 1;
            if (start == std::string::npos || eq == std::string::npos || eq <= start || w[end] != '"' || end < eq + 2)
                continue;
            std::string n = w.substr(start, eq - start);
            if (isName(n)) found.emplace_back(n, w.substr(eq + 2, end - eq - 2));
        }
        return found;
    }();
    if (list.empty()) return false;
    std::tie(name, value) = list[r.below(list.size())];
    return true;
}

inline void collect(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    out.push_back(node);
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) collect(child, out);
}

constexpr unsigned kXmlParse = pugi::parse_full;

inline void mutateXmlOnce(pugi::xml_document& doc, Random& r) {
    std::vector<pugi::xml_node> nodes;
    collect(doc, nodes);
    pugi::xml_node at = nodes[r.below(nodes.size())];
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : at.children()) children.push_back(child);
    std::vector<pugi::xml_attribute> attributes;
    for (pugi::xml_attribute a : at.attributes()) attributes.push_back(a);
    bool element = at.type() == pugi::node_element;
    switch (r.below(10)) {
        case 1:
            if (!children.empty()) {
                at.remove_child(children[r.below(children.size())]);
                return;
            }
            break;
        case 2:
            if (!children.empty()) {
                // A child, or a child and the one after it (a plist's key and its value).
                size_t i = r.below(children.size());
                pugi::xml_node after = children.back();
                if (r.oneIn(2) && i + 1 < children.size()) {
                    after = at.insert_copy_after(children[i], after);
                    at.insert_copy_after(children[i + 1], after);
                } else {
                    at.insert_copy_after(children[i], after);
                }
                return;
            }
            break;
        case 3:
            if (element) {
                at.set_name(xmlName(r).c_str());
                return;
            }
            break;
        case 4:
            if (element) {
                pugi::xml_node text = at.first_child();
                if (text.type() != pugi::node_pcdata) text = at.prepend_child(pugi::node_pcdata);
                text.set_value(xmlValue(r).c_str());
                return;
            }
            break;
        case 8:
            if (!xmlPieces().empty()) {
                pugi::xml_document piece;
                piece.load_string(xmlPieces()[r.below(xmlPieces().size())].c_str(),
                                  pugi::parse_default | pugi::parse_fragment);
                // Into the chosen element, or in place of the whole document.
                if (!element && r.oneIn(2)) doc.reset();
                pugi::xml_node into = element || !doc.document_element() ? at : doc.document_element();
                for (pugi::xml_node top : piece.children()) into.append_copy(top);
                return;
            }
            break;
        case 5:
            if (element) {
                std::string name, value;
                if (r.oneIn(2) && xmlAttribute(r, name, value)) {
                    pugi::xml_attribute a = at.attribute(name.c_str());
                    if (!a) a = at.append_attribute(name.c_str());
                    a.set_value(value.c_str());
                    return;
                }
                name = xmlName(r);
                pugi::xml_attribute a = at.attribute(name.c_str());
                if (!a) a = at.append_attribute(name.c_str());
                a.set_value(xmlValue(r).c_str());
                return;
            }
            break;
        case 6:
            if (!attributes.empty()) {
                pugi::xml_attribute a = attributes[r.below(attributes.size())];
                if (r.oneIn(2)) at.remove_attribute(a);
                else a.set_value(mutateBytes(a.value(), 32).c_str());
                return;
            }
            break;
        case 7:
            if (nodes.size() > 1 && (element || !doc.document_element())) {
                // Through a document of its own: an ancestor copied into itself would not end.
                pugi::xml_document piece;
                piece.append_copy(nodes[1 + r.below(nodes.size() - 1)]);
                at.append_copy(piece.first_child());
                return;
            }
            break;
        default: break;
    }
    if (!element && doc.document_element()) at = doc.document_element();
    pugi::xml_node child = at.append_child(xmlName(r).c_str());
    if (r.oneIn(2)) child.append_child(pugi::node_pcdata).set_value(xmlValue(r).c_str());
}

inline std::string xmlText(const pugi::xml_document& doc, Random& r) {
    std::ostringstream out;
    doc.save(out, r.oneIn(4) ? " " : "", (r.oneIn(4) ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration);
    return out.str();
}

inline size_t mutateXml(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    Random r(seed);
    pugi::xml_document doc;
    bool parsed = size > 0 && doc.load_buffer(data, size, kXmlParse);
    if (!parsed) {
        if (!r.oneIn(4)) return LLVMFuzzerMutate(data, size, maxSize);
        doc.reset();
    } else if (r.oneIn(6)) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    for (size_t i = 0, n = 1 + r.below(3); i < n; ++i) mutateXmlOnce(doc, r);
    size_t written = emit(xmlText(doc, r), data, maxSize);
    return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

inline size_t crossXml(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, uint8_t* out,
                       size_t maxSize, unsigned seed) {
    Random r(seed);
    pugi::xml_document into, from;
    if (!into.load_buffer(a, aSize, kXmlParse) || !from.load_buffer(b, bSize, kXmlParse)) return 0;
    std::vector<pugi::xml_node> intoNodes, fromNodes;
    collect(into, intoNodes);
    collect(from, fromNodes);
    if (fromNodes.size() < 2) return 0;
    pugi::xml_node at = intoNodes[r.below(intoNodes.size())];
    if (at.type() != pugi::node_element) at = into.document_element() ? into.document_element() : at;
    at.append_copy(fromNodes[1 + r.below(fromNodes.size() - 1)]);
    return emit(xmlText(into, r), out, maxSize);
}

}  // namespace qe_fuzz

#define QE_FUZZ_MUTATE_AS(Kind)                                                                          \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                       \
        qe_fuzz::readDictionary(*argc, *argv);                                                           \
        return 0;                                                                                        \
    }                                                                                                    \
    extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) { \
        return qe_fuzz::mutate##Kind(data, size, maxSize, seed);                                         \
    }                                                                                                    \
    extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* a, size_t aSize, const uint8_t* b,        \
                                                size_t bSize, uint8_t* out, size_t maxSize, unsigned seed) { \
        return qe_fuzz::cross##Kind(a, aSize, b, bSize, out, maxSize, seed);                             \
    }
