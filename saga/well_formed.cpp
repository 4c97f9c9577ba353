#include "saga/detail/well_formed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "saga/detail/dtd.h"
#include "saga/detail/references.h"

namespace pontexa::saga::detail {
namespace {

bool IsReservedTarget(std::string_view target) {
  return target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
}

// Where a look at an attribute value stops: its end, or what needs a closer look.
constexpr std::array<bool, 256> kEndOfPlainValue = [] {
  std::array<bool, 256> table{};
  table['\0'] = table['&'] = table['<'] = true;
  return table;
}();

class TreeChecker {
 public:
  explicit TreeChecker(std::string_view text) : text_(text) {}

  std::optional<Malformation> Run(const pugi::xml_document& dom) {
    bool rootSeen = false, doctypeSeen = false;
    for (pugi::xml_node node = dom.first_child(); node; node = node.next_sibling()) {
      switch (node.type()) {
        case pugi::node_declaration:
          if (!Declaration(node)) return problem_;
          break;
        case pugi::node_doctype:
          if (doctypeSeen || rootSeen)
            return Problem(node.value(), node, "la declaración de tipo de documento ha de ser una sola y estar antes del elemento raíz");
          doctypeSeen = true;
          if (!Doctype(node)) return problem_;
          break;
        case pugi::node_element:
          rootSeen = true;
          if (!Tree(node)) return problem_;
          break;
        default:
          if (!Leaf(node, node.type())) return problem_;
          break;
      }
    }
    return problem_;
  }

 private:
  // The offset of a string the tree holds: it points into the text, except
  // an empty one, which is told by its node.
  std::size_t OffsetOf(const char* s, pugi::xml_node node) const {
    if (s >= text_.data() && s <= text_.data() + text_.size()) return static_cast<std::size_t>(s - text_.data());
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
  }
  std::optional<Malformation> Problem(const char* s, pugi::xml_node node, std::string description) {
    Fail(OffsetOf(s, node), std::move(description));
    return problem_;
  }
  bool Fail(std::size_t offset, std::string description) {
    if (!problem_) problem_ = Malformation{offset, std::move(description)};
    return false;
  }
  bool FailAt(const char* s, pugi::xml_node node, std::string description) {
    return Fail(OffsetOf(s, node), std::move(description));
  }
  bool Within(const char* s, pugi::xml_node node, const std::optional<Malformation>& inner) {
    return !inner || Fail(OffsetOf(s, node) + inner->offset, inner->description);
  }

  // For a name of ASCII bytes the parser's own rule is XML's (a letter, '_'
  // or ':' first, then those, digits, '-' and '.'): only a name with a byte
  // beyond ASCII needs a look.
  bool Name(const char* name, pugi::xml_node node, const char* what) {
    return IsAscii(name) || OtherName(name, node, what);
  }
  // Kept out of line, so that the test above costs no call for every name.
  [[gnu::noinline]] bool OtherName(const char* name, pugi::xml_node node, const char* what) {
    const std::string_view text(name);
    if (IsName(text)) return true;
    return Fail(OffsetOf(name, node) + NameLength(text),
                std::string(what) + " '" + std::string(text) + "' no es un nombre XML válido");
  }

  // Whether the NUL-terminated text has only ASCII bytes; eight at a time
  // while they are inside the parsed text.
  bool IsAscii(const char* s) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const char* const end = text_.data() + text_.size();
    if (s >= text_.data()) {
      while (end - s >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s, sizeof word);
        const std::uint64_t zero = (word - kOnes) & ~word & kHigh;  // exact up to the first NUL
        const std::uint64_t high = word & kHigh;
        if (zero != 0) {
          // Bytes before the first NUL only (little-endian order of the word).
          if constexpr (std::endian::native == std::endian::little) {
            const std::uint64_t before = (zero & (~zero + 1)) - 1;
            return (high & before) == 0;
          } else {
            break;
          }
        }
        if (high != 0) return false;
        s += 8;
      }
    }
    for (; *s; ++s)
      if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
  }

  // Every node under the root, depth-first in document order, walked by the
  // parser itself (without recursion: nesting is the file's to choose), which
  // costs a call per node where a walk of our own costs several.
  class Walker final : public pugi::xml_tree_walker {
   public:
    explicit Walker(TreeChecker& checker) : checker_(checker) {}
    bool for_each(pugi::xml_node& node) override {
      const pugi::xml_node_type type = node.type();
      return type == pugi::node_element ? checker_.Element(node) : checker_.Leaf(node, type);
    }

   private:
    TreeChecker& checker_;
  };

  bool Tree(pugi::xml_node root) {
    if (!Element(root)) return false;
    Walker walker(*this);
    return root.traverse(walker);
  }

  bool Element(pugi::xml_node node) {
    if (!Name(node.name(), node, "El elemento")) return false;
    pugi::xml_attribute first = node.first_attribute();
    if (!first) return true;
    std::size_t count = 0;
    for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
      ++count;
      if (!Name(a.name(), node, "El atributo")) return false;
      const char* value = a.value();
      // Most values hold neither, and are short: a loop of our own tells
      // for less than a library call.
      const char* end = value;
      while (!kEndOfPlainValue[static_cast<unsigned char>(*end)]) ++end;
      if (*end == '\0') continue;
      if (!Within(value, node, CheckReferences(value, ReferenceContext::AttributeValue, entities_))) return false;
    }
    return count < 2 || Distinct(node, first, count);
  }

  bool Distinct(pugi::xml_node node, pugi::xml_attribute first, std::size_t count) {
    const auto repeated = [&](const char* name) {
      return FailAt(name, node, "el atributo '" + std::string(name) + "' aparece más de una vez en el elemento '" +
                                    std::string(node.name()) + "'");
    };
    // A handful is compared pair by pair; an element with many attributes
    // (a hostile file's) is sorted instead, so it costs no more than that.
    if (count <= 8) {
      const char* names[8];
      std::size_t n = 0;
      for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
        const char* name = a.name();
        for (std::size_t i = 0; i < n; ++i)
          if (std::strcmp(names[i], name) == 0) return repeated(name);
        names[n++] = name;
      }
      return true;
    }
    std::vector<const char*> names;
    names.reserve(count);
    for (pugi::xml_attribute a = first; a; a = a.next_attribute()) names.push_back(a.name());
    std::stable_sort(names.begin(), names.end(), [](const char* x, const char* y) { return std::strcmp(x, y) < 0; });
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (std::strcmp(names[i - 1], names[i]) != 0) continue;
      // The second in file order is the one named: the later of the two.
      return repeated(std::max(names[i - 1], names[i]));
    }
    return true;
  }

  bool Leaf(pugi::xml_node node, pugi::xml_node_type type) {
    const char* value = node.value();
    switch (type) {
      case pugi::node_pcdata: {
        if (std::strpbrk(value, "&]") == nullptr) return true;
        const char* end = std::strstr(value, "]]>");
        if (end != nullptr) return FailAt(end, node, "']]>' dentro de un texto: se escribe ]]&gt;");
        return Within(value, node, CheckReferences(value, ReferenceContext::Content, entities_));
      }
      case pugi::node_comment: {
        const std::string_view text(value);
        const std::size_t dashes = text.find("--");
        if (dashes != std::string_view::npos) return FailAt(value + dashes, node, "'--' dentro de un comentario");
        // "--->": the last '-' and the first of the end make two.
        if (!text.empty() && text.back() == '-') return FailAt(value + text.size() - 1, node, "'--' dentro de un comentario");
        return true;
      }
      case pugi::node_pi:
        if (!Name(node.name(), node, "La instrucción de proceso")) return false;
        if (IsReservedTarget(node.name()))
          return FailAt(node.name(), node, "el nombre 'xml' está reservado y no puede nombrar una instrucción de proceso");
        return true;
      case pugi::node_doctype:
        return FailAt(value, node, "la declaración de tipo de documento ha de estar antes del elemento raíz");
      default:  // CDATA: its characters were judged before the parse
        return true;
    }
  }

  // version, then encoding and standalone when present, in that order.
  bool Declaration(pugi::xml_node node) {
    static constexpr std::string_view kOrder[] = {"version", "encoding", "standalone"};
    std::size_t next = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name(), value = a.value();
      std::size_t which = next;
      while (which < 3 && name != kOrder[which] && next > 0) ++which;
      if (which >= 3 || name != kOrder[which])
        return FailAt(a.name(), node, next == 0 ? "la declaración XML ha de empezar por version"
                                                 : "la declaración XML solo admite version, encoding y standalone, "
                                                   "en ese orden");
      if (which == 0 && !IsVersion(value))
        return FailAt(a.value(), node, "versión de XML no admitida: '" + std::string(value) + "'");
      if (which == 1 && !IsEncodingName(value))
        return FailAt(a.value(), node, "nombre de codificación no válido: '" + std::string(value) + "'");
      if (which == 2) {
        if (value != "yes" && value != "no") return FailAt(a.value(), node, "standalone solo admite 'yes' o 'no'");
        standalone_ = value == "yes";
      }
      next = which + 1;
    }
    return next > 0 || FailAt(node.name(), node, "la declaración XML ha de empezar por version");
  }

  static bool IsVersion(std::string_view value) {
    return value.size() > 2 && value.substr(0, 2) == "1." &&
           std::all_of(value.begin() + 2, value.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  static bool IsEncodingName(std::string_view value) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (value.empty() || !letter(value.front())) return false;
    return std::all_of(value.begin(), value.end(), [&](char c) {
      return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
  }

  bool Doctype(pugi::xml_node node) {
    const char* value = node.value();
    const std::size_t offset = OffsetOf(value, node);
    // "<!DOCTYPE" and the name are apart.
    if (offset == 0 || !IsXmlSpace(text_[offset - 1])) return Fail(offset, "falta un espacio tras <!DOCTYPE");
    return Within(value, node, CheckDoctype(value, standalone_, entities_));
  }

  std::string_view text_;
  Entities entities_;
  bool standalone_ = false;
  std::optional<Malformation> problem_;
};

}  // namespace

std::optional<Malformation> FindMalformation(const pugi::xml_document& dom, std::string_view text) {
  return TreeChecker(text).Run(dom);
}

}  // namespace pontexa::saga::detail
