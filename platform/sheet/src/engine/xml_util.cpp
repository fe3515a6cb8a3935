/*
 * Reads and writes package parts as pugixml documents and produces XML text piece by piece for
 * callers that stream it. Both parse functions pass their result through one check, which turns
 * success into an empty string and failure into a message, and which corrects the declared
 * encoding. Output is always UTF-8 and gets no added indentation. The append functions add to the
 * caller's string and leave its earlier contents alone.
 */
#include "engine/xml_util.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sheet::engine {
namespace {

// Lets pugixml append its output to a string. It holds only a reference, so the string must
// outlive the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

// "UTF-8" in any letter case.
bool IsUtf8Name(std::string_view name) {
  constexpr std::string_view kUtf8 = "utf-8";
  if (name.size() != kUtf8.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // Only ASCII capitals are folded, which keeps the comparison independent of the locale.
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kUtf8[i]) return false;
  }
  return true;
}

}  // namespace

// The view points into the node's own name, so it is valid only while that node exists and keeps
// its name.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view NamePrefix(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

pugi::xml_node ChildByLocalName(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    // The type is checked because a processing instruction has a name too and could otherwise be
    // taken for the element.
    if (child.type() == pugi::node_element && LocalName(child) == name) return child;
  }
  return {};
}

namespace {

// An empty string means success; callers must treat any other text as the cause of the failure.
std::string Checked(pugi::xml_document& doc, const pugi::xml_parse_result& result) {
  if (result) {
    if (!doc.document_element()) return "kein Wurzelelement";
    // The DOM holds UTF-8 whatever the part was stored in, and every part the engine
    // writes is UTF-8: a declaration that names another encoding would lie about it.
    const pugi::xml_node declaration = doc.first_child();
    if (declaration.type() == pugi::node_declaration) {
      pugi::xml_attribute encoding = declaration.attribute("encoding");
      // A declaration without an encoding stays as it is, since XML then assumes UTF-8.
      if (encoding && !IsUtf8Name(encoding.value())) encoding.set_value("UTF-8");
    }
    return {};
  }
  return std::string(result.description()) + " an Position " + std::to_string(result.offset);
}

}  // namespace

std::string ParseXml(pugi::xml_document& doc, const std::string& data) {
  return Checked(doc, doc.load_buffer(data.data(), data.size(), kParseOptions,
                                      pugi::encoding_auto));
}

// pugixml writes into the buffer while it parses, for example to end names and decode references,
// so the caller must not expect the original bytes afterwards.
std::string ParseXmlInPlace(pugi::xml_document& doc, char* data, size_t size) {
  return Checked(doc, doc.load_buffer_inplace(data, size, kParseOptions, pugi::encoding_auto));
}

std::string SaveXml(const pugi::xml_document& doc) {
  std::string out;
  StringWriter writer(out);
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return out;
}

// Copies unchanged runs in one piece and puts a reference between them. For a<b the loop appends
// "a" and "&lt;" at index 1 and sets start to 2; the last line appends "b".
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  // The bytes that may need a reference; everything else is passed over by one lookup.
  static constexpr auto kMayEscape = [] {
    std::array<bool, 256> may{};
    for (const char c : {'&', '<', '>', '"', '\t', '\n', '\r'}) may[static_cast<unsigned char>(c)] = true;
    return may;
  }();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The cast keeps bytes of 0x80 and above, as in multi-byte UTF-8, from becoming negative
    // indices where char is signed.
    if (!kMayEscape[static_cast<unsigned char>(c)]) continue;
    const char* replacement = nullptr;
    switch (c) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': replacement = attribute ? "&quot;" : nullptr; break;
      // A parser turns a literal tab or line feed in an attribute into a blank, so both need a
      // reference there.
      case '\t': replacement = attribute ? "&#9;" : nullptr; break;
      case '\n': replacement = attribute ? "&#10;" : nullptr; break;
      // Escaped in element content as well, because a parser reads a literal carriage return as a
      // line feed.
      case '\r': replacement = "&#13;"; break;
      default: break;
    }
    // The character needs no reference in this context; start stays put, so it is copied with the
    // run around it.
    if (replacement == nullptr) continue;
    out.append(text.substr(start, i - start));
    out.append(replacement);
    start = i + 1;
  }
  out.append(text.substr(start));
}

// The tag is left open so that the caller can add attributes and choose between ">" and "/>".
void AppendStartTag(std::string& out, const pugi::xml_node& node,
                    std::initializer_list<std::string_view> skip) {
  out += '<';
  out += node.name();
  AppendAttributes(out, node, skip);
}

void AppendAttributes(std::string& out, const pugi::xml_node& node,
                      std::initializer_list<std::string_view> skip) {
  for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
    const std::string_view name = attr.name();
    // Names are compared whole, prefix included, so skipping "r" does not skip "x:r".
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, attr.value(), true);
    out += '"';
  }
}

void AppendNode(std::string& out, const pugi::xml_node& node) {
  StringWriter writer(out);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

}  // namespace sheet::engine
