#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <pugixml.hpp>

#include "saga/detail/document_state.h"
#include "saga/detail/messages.h"
#include "saga/detail/texts.h"
#include "saga/detail/xml_chars.h"
#include "saga/document.h"
#include "text/cp1252.h"

namespace pontexa::saga {
namespace {

// Compared in place, byte by byte: names are short and most differ at the
// first byte, so a library call per node costs more than the comparison.
bool NameIs(const char* name, std::string_view wanted) {
  for (const char c : wanted) {
    if (*name != c) return false;  // also stops at the end of a shorter name
    ++name;
  }
  return *name == '\0';
}

bool IsBlankText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata && detail::IsBlank(node.value());
}

// A path of plain child steps, split at '/'. Empty steps ("a//b", a trailing
// '/') are not plain child steps. The few steps of a usual path are kept in
// place: the export asks for a path for every assigned subject.
class Steps {
 public:
  Steps(std::string_view path, const std::filesystem::path& file) {
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    while (true) {
      const std::size_t slash = rest.find('/');
      const std::string_view step = rest.substr(0, slash);
      if (step.empty())
        throw DocumentError("La ruta '" + std::string(path) + "' no es válida en " + detail::Quoted(file));
      if (count_ < kInPlace) {
        inPlace_[count_] = step;
      } else {
        if (more_.empty()) more_.assign(inPlace_.begin(), inPlace_.end());
        more_.push_back(step);
      }
      ++count_;
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  }
  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t i) const { return more_.empty() ? inPlace_[i] : more_[i]; }

 private:
  static constexpr std::size_t kInPlace = 6;
  std::array<std::string_view, kInPlace> inPlace_{};
  std::vector<std::string_view> more_;  // all of them, once there are more than kInPlace
  std::size_t count_ = 0;
};

// A name as the parser's own lookups take it, NUL-terminated on the stack:
// they walk the children without a call per node, which costs more than the
// comparison itself on a district's file.
class Terminated {
 public:
  explicit Terminated(std::string_view name) {
    if (name.empty() || name.size() >= sizeof text_) return;
    std::memcpy(text_, name.data(), name.size());
    text_[name.size()] = '\0';
    fits_ = std::strlen(text_) == name.size();  // a NUL inside would cut it short
  }
  bool Fits() const { return fits_; }
  const char* c_str() const { return text_; }

 private:
  char text_[48];
  bool fits_ = false;
};

// The first element from `node` on (with `node` itself when `self`) among its
// siblings called `name`. A processing instruction may bear the name too.
pugi::xml_node ElementFrom(pugi::xml_node node, const char* name, bool self) {
  if (!self || (node && (node.type() != pugi::node_element || std::strcmp(node.name(), name) != 0)))
    node = node.next_sibling(name);
  while (node && node.type() != pugi::node_element) node = node.next_sibling(name);
  return node;
}

pugi::xml_node FirstChildElement(pugi::xml_node parent, const char* name) {
  pugi::xml_node child = parent.child(name);
  while (child && child.type() != pugi::node_element) child = child.next_sibling(name);
  return child;
}

// The same for a name that may not end in NUL: copied when short, compared
// node by node when long.
pugi::xml_node ElementFrom(pugi::xml_node node, std::string_view name, bool self) {
  if (const Terminated wanted(name); wanted.Fits()) return ElementFrom(node, wanted.c_str(), self);
  if (!self) node = node.next_sibling();
  for (; node; node = node.next_sibling())
    if (node.type() == pugi::node_element && NameIs(node.name(), name)) return node;
  return {};
}

pugi::xml_node FirstChildElement(pugi::xml_node parent, std::string_view name) {
  if (const Terminated wanted(name); wanted.Fits()) return FirstChildElement(parent, wanted.c_str());
  return ElementFrom(parent.first_child(), name, true);
}

// Depth-first, so the result is in document order. Recursion is bounded by
// the number of steps.
void Collect(pugi::xml_node parent, const Steps& steps, std::size_t depth, detail::DocumentState* state,
             std::vector<Element>& out, Element (*make)(pugi::xml_node_struct*, detail::DocumentState*)) {
  const std::string_view step = steps[depth];
  const bool last = depth + 1 == steps.size();
  for (pugi::xml_node child = FirstChildElement(parent, step); child; child = ElementFrom(child, step, false)) {
    if (last) {
      out.push_back(make(child.internal_object(), state));
    } else {
      Collect(child, steps, depth + 1, state, out, make);
    }
  }
}

void AppendCdata(std::string& out, const char* text) {
  for (const char* s = text; *s; ++s) {
    if (*s == '\r') {
      out.push_back('\n');
      if (s[1] == '\n') ++s;
    } else {
      out.push_back(*s);
    }
  }
}

// The text of every text and CDATA node below `node`, in document order;
// walked without recursion, since nesting depth is the file's to choose.
void AppendDescendantText(std::string& out, pugi::xml_node top) {
  pugi::xml_node node = top.first_child();
  while (node) {
    if (node.type() == pugi::node_pcdata) {
      if (!detail::IsBlank(node.value())) detail::AppendExpanded(out, node.value(), false);
    } else if (node.type() == pugi::node_cdata) {
      AppendCdata(out, node.value());
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != top && !node.next_sibling()) node = node.parent();
    if (node == top) break;
    node = node.next_sibling();
  }
}

// Bytes a stored value may hold for its reading to be the same bytes, or a
// two-byte letter of U+00A0..U+00FF, which Windows-1252 holds as the byte of
// the same number: 1 for the first, 2 for a lead byte C2 or C3, 0 for anything
// that needs the full conversion (a reference, a line end, other characters).
constexpr std::array<std::uint8_t, 256> PlainBytes(bool attribute) {
  std::array<std::uint8_t, 256> table{};
  for (int c = 1; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = 1;
  table['&'] = table['\r'] = 0;
  if (attribute) table['\n'] = table['\t'] = 0;
  table[0xC2] = table[0xC3] = 2;
  return table;
}
constexpr std::array<std::uint8_t, 256> kPlainInText = PlainBytes(false);
constexpr std::array<std::uint8_t, 256> kPlainInAttribute = PlainBytes(true);

// The Windows-1252 reading of a stored value: what AppendExpanded and
// Utf8ToAnsi make of it, straight from the stored bytes for the plain case
// (every value the export reads, as a rule).
std::string ToAnsi(const char* stored, bool attribute) {
  const std::array<std::uint8_t, 256>& plain = attribute ? kPlainInAttribute : kPlainInText;
  const std::size_t length = std::strlen(stored);
  std::string out(length, '\0');
  char* put = out.data();
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(stored[i]);
    const std::uint8_t kind = plain[byte];
    if (kind == 1) {
      *put++ = static_cast<char>(byte);
      continue;
    }
    const auto next = static_cast<unsigned char>(stored[i + 1]);  // the NUL at worst
    // C2 A0..BF and C3 80..BF: U+00A0..U+00FF.
    if (kind == 2 && (next & 0xC0) == 0x80 && (byte == 0xC3 || next >= 0xA0)) {
      *put++ = static_cast<char>(byte == 0xC3 ? 0xC0 | (next & 0x3F) : next);
      ++i;
      continue;
    }
    // Anything else: the general way.
    if (stored[std::strcspn(stored, attribute ? "&\r\n\t" : "&\r")] == '\0') return text::Utf8ToAnsi(stored);
    std::string utf8;
    detail::AppendExpanded(utf8, stored, attribute);
    return text::Utf8ToAnsi(utf8);
  }
  out.resize(static_cast<std::size_t>(put - out.data()));
  return out;
}

}  // namespace

pugi::xml_node Element::Node() const { return pugi::xml_node(node_); }

std::string Element::Name() const { return node_ ? text::Utf8ToAnsi(Node().name()) : std::string(); }

std::vector<Element> Element::ElementsAlong(std::string_view path) const {
  std::vector<Element> out;
  if (!node_) return out;
  const Steps steps(path, state_->path);
  pugi::xml_node start = Node();
  if (!path.empty() && path.front() == '/') start = start.root();
  Collect(start, steps, 0, state_, out, [](pugi::xml_node_struct* n, detail::DocumentState* s) { return Element(n, s); });
  return out;
}

Element Element::SelectSingleNode(std::string_view childName) const {
  if (!node_) return {};
  const pugi::xml_node child = FirstChildElement(Node(), childName);
  return child ? Element(child.internal_object(), state_) : Element();
}

Element Element::SelectSingleNode(const char* childName) const {
  if (!node_ || !childName || !*childName) return {};
  const pugi::xml_node child = FirstChildElement(Node(), childName);
  return child ? Element(child.internal_object(), state_) : Element();
}

Element Element::NextSibling(std::string_view name) const {
  if (!node_) return {};
  const pugi::xml_node sibling = ElementFrom(Node(), name, false);
  return sibling ? Element(sibling.internal_object(), state_) : Element();
}

Element Element::NextSibling(const char* name) const {
  if (!node_ || !name || !*name) return {};
  const pugi::xml_node sibling = ElementFrom(Node(), name, false);
  return sibling ? Element(sibling.internal_object(), state_) : Element();
}

std::size_t Element::AttributeCount() const {
  std::size_t count = 0;
  if (node_)
    for (pugi::xml_attribute a = Node().first_attribute(); a; a = a.next_attribute()) ++count;
  return count;
}

std::optional<std::string> Element::Attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  if (const Terminated wanted(name); wanted.Fits()) return Attribute(wanted.c_str());
  for (pugi::xml_attribute a = Node().first_attribute(); a; a = a.next_attribute())
    if (NameIs(a.name(), name)) return ToAnsi(a.value(), true);
  return std::nullopt;
}

std::optional<std::string> Element::Attribute(const char* name) const {
  if (!node_ || !name) return std::nullopt;
  const pugi::xml_attribute a = Node().attribute(name);
  if (!a) return std::nullopt;
  return ToAnsi(a.value(), true);
}

std::optional<std::string_view> Element::AttributeView(const char* name, std::string& spare) const {
  if (!node_ || !name) return std::nullopt;
  const pugi::xml_attribute a = Node().attribute(name);
  if (!a) return std::nullopt;
  const char* const value = a.value();
  std::size_t length = 0;
  while (kPlainInAttribute[static_cast<unsigned char>(value[length])] == 1) ++length;
  if (value[length] == '\0') return std::string_view(value, length);
  spare = ToAnsi(value, true);
  return std::string_view(spare);
}

namespace {
// The DOM drops the layout around text: line breaks and indentation at either
// end of a text are not part of it (a name followed by its element's
// indentation must not carry a line break into a table field). Inner white
// space stays as written.
std::string WithoutLayoutAtEnds(std::string text) {
  const auto isLayout = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t end = text.size();
  while (end > 0 && isLayout(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && isLayout(text[begin])) ++begin;
  // In place: most texts have nothing to drop.
  text.resize(end);
  text.erase(0, begin);
  return text;
}
}  // namespace

std::optional<std::string> Element::FirstChildText() const {
  std::optional<std::string> raw = RawFirstChildText();
  if (!raw) return std::nullopt;
  // CDATA says exactly what it holds; only markup text carries layout.
  pugi::xml_node child = Node().first_child();
  while (child && IsBlankText(child)) child = child.next_sibling();
  if (child.type() == pugi::node_cdata) return raw;
  return WithoutLayoutAtEnds(std::move(*raw));
}

std::optional<std::string> Element::RawFirstChildText() const {
  if (!node_) return std::nullopt;
  pugi::xml_node child = Node().first_child();
  while (child && IsBlankText(child)) child = child.next_sibling();
  if (!child) return std::nullopt;
  switch (child.type()) {
    case pugi::node_pcdata:
      return ToAnsi(child.value(), false);
    case pugi::node_cdata: {
      std::string utf8;
      AppendCdata(utf8, child.value());
      return text::Utf8ToAnsi(utf8);
    }
    case pugi::node_element:
      return Element(child.internal_object(), state_).RawText();
    default:  // comment, processing instruction: their content
      return text::Utf8ToAnsi(child.value());
  }
}

std::string Element::Text() const { return WithoutLayoutAtEnds(RawText()); }

std::string Element::RawText() const {
  if (!node_) return {};
  std::string utf8;
  AppendDescendantText(utf8, Node());
  return text::Utf8ToAnsi(utf8);
}

std::optional<std::string> Element::AttributeUtf8(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (pugi::xml_attribute a = Node().first_attribute(); a; a = a.next_attribute()) {
    if (!NameIs(a.name(), name)) continue;
    std::string utf8;
    detail::AppendExpanded(utf8, a.value(), true);
    return utf8;
  }
  return std::nullopt;
}

void Element::SetAttribute(std::string_view name, std::string_view ansiValue) {
  if (!node_ || Node().type() != pugi::node_element || name.empty() || state_->SectionMarkup(node_))
    throw DocumentError("No se puede poner el atributo '" + std::string(name) + "' en " +
                        (state_ ? detail::Quoted(state_->path) : std::string("un elemento vacío")));
  if (!detail::IsName(name))
    throw DocumentError("'" + std::string(name) + "' no es un nombre de atributo XML válido, en " +
                        detail::Quoted(state_->path));
  if (const auto at = detail::FirstUnwritable(ansiValue))
    throw DocumentError(detail::UnwritableValueMessage(ansiValue, *at, name, Node().name(), detail::Quoted(state_->path)));
  const std::string stored = detail::StoredAttributeValue(ansiValue, state_->encoding);
  pugi::xml_node node = Node();
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (NameIs(a.name(), name)) {
      a.set_value(stored.c_str());
      return;
    }
  }
  node.append_attribute(std::string(name).c_str()).set_value(stored.c_str());
}

void Element::AppendChild(Element child) {
  if (!node_ || !child.node_ || child.state_ != state_ || child.Node().type() != pugi::node_element ||
      state_->SectionMarkup(node_) || state_->SectionMarkup(child.node_))
    throw DocumentError("No se puede añadir el elemento en " +
                        (state_ ? detail::Quoted(state_->path) : std::string("un elemento vacío")));
  pugi::xml_node parent = Node();
  // Goes before the indentation of the closing tag, so the layout stays and
  // a second import writes the same bytes as the first.
  pugi::xml_node last = parent.last_child();
  const pugi::xml_node moved = (last && IsBlankText(last) && last != child.Node())
                                   ? parent.insert_move_before(child.Node(), last)
                                   : parent.append_move(child.Node());
  if (!moved)
    throw DocumentError("No se puede añadir el elemento '" + child.Name() + "' dentro de '" + Name() + "' en " +
                        detail::Quoted(state_->path));
}

void Element::RemoveChild(Element child) {
  if (!node_ || !child.node_ || child.state_ != state_ || child.Node().parent() != Node())
    throw DocumentError("No se puede quitar el elemento '" + child.Name() + "': no es hijo de '" + Name() + "'" +
                        (state_ ? " en " + detail::Quoted(state_->path) : std::string()));
  // Kept aside rather than destroyed: whoever still holds it stays valid.
  state_->Detached().append_move(child.Node());
  // A section's markup is never written again once out of the tree.
  auto& sections = state_->sections;
  sections.erase(std::remove_if(sections.begin(), sections.end(),
                                [&](const auto& section) { return section.first == child.node_; }),
                 sections.end());
}

std::size_t Element::Line() const {
  if (!node_) return 0;
  const std::ptrdiff_t offset = Node().offset_debug();
  return offset <= 0 ? 0 : state_->Line(static_cast<std::size_t>(offset) - 1);
}

std::size_t Element::Column() const {
  if (!node_) return 0;
  const std::ptrdiff_t offset = Node().offset_debug();
  return offset <= 0 ? 0 : state_->Locate(static_cast<std::size_t>(offset) - 1).second;
}

}  // namespace pontexa::saga
