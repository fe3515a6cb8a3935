#pragma once
// Small XML helpers shared by the engine: local names independent of namespace prefixes,
// an output buffer with XML escaping, and a pugixml writer into a string.

#include <pugixml.hpp>

#include <string>
#include <initializer_list>
#include <string_view>

namespace sheet::engine {

// The name without its namespace prefix ("x:row" gives "row").
std::string_view LocalName(const pugi::xml_node& node);

// The prefix of `node`'s name including the colon ("x:"), or empty.
std::string_view NamePrefix(const pugi::xml_node& node);

// The first child element with the local name `name`.
pugi::xml_node ChildByLocalName(const pugi::xml_node& parent, std::string_view name);

// Parse options that keep whitespace text, comments and declarations, so that a part
// serialised again says what it said before.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                          pugi::parse_comments | pugi::parse_pi |
                                          pugi::parse_declaration;

// Parses `data` into `doc` (UTF-8 or UTF-16, as the part says); on failure the returned text
// says where and why. A declaration naming another encoding is made to say UTF-8, which is
// what the document is written in again.
std::string ParseXml(pugi::xml_document& doc, const std::string& data);
// The same in `data` itself, which must outlive `doc`. Names and values of a UTF-8 part point
// into `data` at their place in the part; a part in another encoding is converted first.
std::string ParseXmlInPlace(pugi::xml_document& doc, char* data, size_t size);

// Serialises a whole document as it was parsed (no indentation added).
std::string SaveXml(const pugi::xml_document& doc);

// Appends text escaped for element content or attribute values (& < > " and, in
// attributes, tab, CR and LF as character references).
void AppendEscaped(std::string& out, std::string_view text, bool attribute);

// Appends the start tag of `node` without its closing '>' (name and attributes), leaving
// out the attributes whose names are in `skip`.
void AppendStartTag(std::string& out, const pugi::xml_node& node,
                    std::initializer_list<std::string_view> skip = {});
// The same without '<' and the name: the attributes alone, each after a blank.
void AppendAttributes(std::string& out, const pugi::xml_node& node,
                      std::initializer_list<std::string_view> skip = {});

// Appends `node` and everything below it as pugixml writes it.
void AppendNode(std::string& out, const pugi::xml_node& node);

}  // namespace sheet::engine
