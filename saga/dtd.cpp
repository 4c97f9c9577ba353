/*
 * Checks the text of a document type declaration the way a non-validating XML parser reads it:
 * first the name, then an optional external identifier, then an optional internal subset of
 * declarations. CheckDoctype makes one DtdReader. Its Doctype method reads the outer form, and
 * Subset sends each declaration to its own method. A reference to an internal parameter entity is
 * read by a nested DtdReader, which shares the Entities and the stack of open entity names and
 * merges its new parameter entities back. General entities are declared into Entities as they are
 * read, so later reference checks judge against them. The first problem recorded is the one
 * returned.
 */
#include "saga/detail/dtd.h"

#include <string>
#include <vector>

namespace pontexa::saga::detail {
namespace {

// Nesting allowed in content models and in parameter entities within
// parameter entities: far beyond any real declaration, short of the stack.
constexpr int kMaxDepth = 256;

// PubidChar: letters, digits and the listed punctuation. The quote that encloses the literal is
// excluded, so an apostrophe is allowed only inside double quotes.
bool IsPubidChar(char c, char quote) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c == quote) return false;
  return std::string_view(" \r\n-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
}

// Reads one stretch of declarations (the internal subset, or the text of a
// parameter entity used between declarations). Every method either moves past
// what it reads or records the problem and returns false.
class DtdReader {
 public:
  // `entities` and `parameterStack` are held by reference and shared with every nested reader made
  // for a parameter entity.
  DtdReader(std::string_view text, bool standalone, Entities& entities, std::vector<std::string>& parameterStack)
      : text_(text), standalone_(standalone), entities_(entities), parameterStack_(parameterStack) {}

  // The text must begin at the name and be used up entirely; any bytes left after the closing ']'
  // and its space are refused.
  std::optional<Malformation> Doctype() {
    if (NameHere().empty()) return Problem(at_, "la declaración de tipo de documento no tiene nombre");
    const bool spaced = Space();
    if (spaced && (Looking("SYSTEM") || Looking("PUBLIC"))) {
      if (!ExternalId(false)) return problem_;
      // An external subset is never read. Unless the document is standalone, it may declare
      // entities not seen here, so references to those are no longer refused.
      entities_.othersMayExist = entities_.othersMayExist || !standalone_;
      Space();
    }
    if (Looking("[")) {
      ++at_;
      if (!Subset(true)) return problem_;
      if (!Looking("]")) return Problem(at_, "falta ']' al final de las declaraciones internas");
      ++at_;
      Space();
    }
    if (at_ != text_.size()) return Problem(at_, "texto inesperado en la declaración de tipo de documento");
    return std::nullopt;
  }

  // Declarations up to the end of the text, or up to ']' when `closed`.
  bool Subset(bool closed) {
    // Each branch either moves past one construct or fails. Only white space, '%' or a recognised
    // '<!…' / '<?' may start one.
    for (;;) {
      Space();
      // Running out of text ends a parameter entity's text normally, but inside the brackets it
      // means the ']' is missing.
      if (at_ >= text_.size()) return !closed || Fail(at_, "falta ']' al final de las declaraciones internas");
      if (closed && text_[at_] == ']') return true;
      if (text_[at_] == '%') {
        if (!ParameterReference()) return false;
      } else if (Looking("<!--")) {
        if (!Comment()) return false;
      } else if (Looking("<?")) {
        if (!Instruction()) return false;
      } else if (Looking("<!ELEMENT")) {
        if (!ElementDeclaration()) return false;
      } else if (Looking("<!ATTLIST")) {
        if (!AttributeListDeclaration()) return false;
      } else if (Looking("<!ENTITY")) {
        if (!EntityDeclaration()) return false;
      } else if (Looking("<!NOTATION")) {
        if (!NotationDeclaration()) return false;
      } else {
        return Fail(at_, "declaración no válida en la declaración de tipo de documento");
      }
    }
  }

 private:
  // Fail keeps the first problem only, so an outer caller's later Fail cannot hide the more
  // precise position recorded deeper down.
  std::optional<Malformation> Problem(std::size_t at, std::string description) {
    Fail(at, std::move(description));
    return problem_;
  }
  bool Fail(std::size_t at, std::string description) {
    if (!problem_) problem_ = Malformation{at, std::move(description)};
    return false;
  }

  bool Looking(std::string_view word) const { return text_.substr(at_, word.size()) == word; }
  bool Space() {
    const std::size_t from = at_;
    while (at_ < text_.size() && IsXmlSpace(text_[at_])) ++at_;
    return at_ != from;
  }
  bool RequireSpace() { return Space() || Fail(at_, "falta un espacio en la declaración"); }
  // Moves past the Name at the cursor. When none starts there it gives an empty view and leaves
  // the cursor where it was.
  std::string_view NameHere() {
    const std::size_t length = NameLength(text_.substr(at_));
    const std::string_view name = text_.substr(at_, length);
    at_ += length;
    return name;
  }
  bool Name() { return !NameHere().empty() || Fail(at_, "se esperaba un nombre en la declaración"); }
  bool Keyword(std::string_view word) {
    if (!Looking(word)) return false;
    at_ += word.size();
    return true;
  }
  bool End() {
    Space();
    if (Looking(">")) {
      ++at_;
      return true;
    }
    return Fail(at_, "se esperaba '>' al final de la declaración");
  }

  // A quoted literal; its content (without the quotes) in `content`.
  bool Literal(std::string_view& content) {
    // No escapes exist in a literal: it ends at the next occurrence of the opening quote.
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return Fail(at_, "se esperaba un texto entre comillas");
    const char quote = text_[at_];
    const std::size_t close = text_.find(quote, at_ + 1);
    if (close == std::string_view::npos) return Fail(at_, "falta la comilla de cierre");
    content = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  // ExternalID, or with `publicAlone` a PublicID too (notations).
  bool ExternalId(bool publicAlone) {
    std::string_view literal;
    if (Keyword("SYSTEM")) return RequireSpace() && Literal(literal);
    if (!Keyword("PUBLIC")) return Fail(at_, "se esperaba SYSTEM o PUBLIC");
    if (!RequireSpace()) return false;
    const std::size_t from = at_;
    if (!Literal(literal)) return false;
    // `from` is the opening quote, so from + 1 + i is the offending byte's offset in the text.
    for (std::size_t i = 0; i < literal.size(); ++i)
      if (!IsPubidChar(literal[i], text_[from])) return Fail(from + 1 + i, "carácter no válido en un identificador público");
    // For a notation the system literal may be missing. Rewinding leaves the space for End to skip
    // before '>'.
    const std::size_t before = at_;
    const bool spaced = Space();
    if (spaced && at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) return Literal(literal);
    if (!publicAlone) return Fail(at_, "falta el identificador de sistema tras el público");
    at_ = before;
    return true;
  }

  bool Comment() {
    const std::size_t from = at_;
    // Searches from after "<!--", so "<!---->" closes at once. In "<!-- a -- b -->" the first "--"
    // is not followed by '>' and is refused.
    const std::size_t close = text_.find("--", at_ + 4);
    if (close == std::string_view::npos) return Fail(from, "comentario sin cerrar");
    if (close + 2 >= text_.size() || text_[close + 2] != '>') return Fail(close, "'--' dentro de un comentario");
    at_ = close + 3;
    return true;
  }

  bool Instruction() {
    const std::size_t from = at_;
    at_ += 2;
    const std::string_view target = NameHere();
    if (target.empty()) return Fail(at_, "instrucción de proceso sin nombre");
    // Setting bit 0x20 folds ASCII case, so "xml", "XML" and "XmL" are all refused as targets.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return Fail(from, "el nombre 'xml' está reservado y no puede nombrar una instrucción de proceso");
    // A target with no data may close right away; data must be separated from it by white space.
    if (Looking("?>")) {
      at_ += 2;
      return true;
    }
    if (!RequireSpace()) return false;
    const std::size_t close = text_.find("?>", at_);
    if (close == std::string_view::npos) return Fail(from, "instrucción de proceso sin cerrar");
    at_ = close + 2;
    return true;
  }

  // '%' Name ';' between declarations: an internal parameter entity's text is
  // read as declarations; one not read may declare anything.
  bool ParameterReference() {
    const std::size_t from = at_;
    ++at_;
    const std::string_view name = NameHere();
    if (name.empty() || !Looking(";")) return Fail(from, "referencia a entidad de parámetro mal formada");
    ++at_;
    const auto found = parameters_.find(std::string(name));
    // Unknown name: this is an error only when no external subset could have declared it.
    // Otherwise declarations after it stop being taken.
    if (found == parameters_.end()) {
      // Only an external subset (never read) may declare it.
      if (!entities_.othersMayExist)
        return Fail(from, "referencia a la entidad de parámetro '" + std::string(name) + "', que no está declarada");
      unread_ = true;
      return true;
    }
    if (!found->second) {
      // An external one is not read; what follows may depend on it, so no
      // later declaration is taken, as a parser that does not read it must.
      unread_ = true;
      return true;
    }
    // A name already on the stack means the entity's text reaches itself again. Reading on would
    // never end.
    for (const std::string& open : parameterStack_)
      if (open == name) return Fail(from, "la entidad de parámetro '" + std::string(name) + "' se refiere a sí misma");
    if (parameterStack_.size() >= kMaxDepth) return Fail(from, "entidades de parámetro anidadas en exceso");
    parameterStack_.emplace_back(name);
    // The nested reader starts with the parameter entities known so far and the current unread
    // state. Its problem offsets are inside the entity's text, so the error is placed at this
    // reference with the inner description.
    DtdReader inner(*found->second, standalone_, entities_, parameterStack_);
    inner.parameters_ = parameters_;
    inner.unread_ = unread_;
    const bool ok = inner.Subset(false);
    parameterStack_.pop_back();
    if (!ok) return Fail(from, "en el texto de la entidad de parámetro '" + std::string(name) + "': " + inner.problem_->description);
    unread_ = unread_ || inner.unread_;
    // try_emplace keeps an existing binding, so here, as in EntityDeclaration, the first
    // declaration of a name wins.
    for (auto& [key, value] : inner.parameters_) parameters_.try_emplace(key, value);
    return true;
  }

  bool ElementDeclaration() {
    // Skips "<!ELEMENT". The caller has already matched it.
    at_ += 9;
    if (!RequireSpace() || !Name() || !RequireSpace()) return false;
    if (!Keyword("EMPTY") && !Keyword("ANY")) {
      if (!Looking("(")) return Fail(at_, "modelo de contenido no válido");
      const std::size_t open = at_;
      ++at_;
      Space();
      if (Keyword("#PCDATA")) {
        if (!Mixed(open)) return false;
      } else {
        // Back to the '(' so that Particle reads the whole group, suffix included.
        at_ = open;
        if (!Particle(0)) return false;
      }
    }
    return End();
  }

  // After "(#PCDATA": names joined by '|', then ")*", or only ")".
  bool Mixed(std::size_t open) {
    bool names = false;
    for (;;) {
      Space();
      if (Looking("|")) {
        ++at_;
        Space();
        if (!Name()) return false;
        names = true;
        continue;
      }
      if (!Looking(")")) return Fail(open, "modelo de contenido mixto mal formado");
      ++at_;
      if (Looking("*")) {
        ++at_;
        return true;
      }
      return !names || Fail(at_, "un modelo mixto con nombres ha de terminar en ')*'");
    }
  }

  // A name or a parenthesised choice or sequence, each with its optional
  // '?', '*' or '+'.
  bool Particle(int depth) {
    // Each nested group adds one level; past kMaxDepth the recursion stops with an error before it
    // can exhaust the stack.
    if (depth > kMaxDepth) return Fail(at_, "modelo de contenido anidado en exceso");
    if (Looking("(")) {
      ++at_;
      Space();
      if (!Particle(depth + 1)) return false;
      Space();
      char separator = 0;
      while (Looking("|") || Looking(",")) {
        // The first separator fixes the group's kind. In "(a,b|c)" the '|' differs from ',' and is
        // refused there.
        if (separator != 0 && text_[at_] != separator) return Fail(at_, "un modelo de contenido mezcla '|' y ','");
        separator = text_[at_++];
        Space();
        if (!Particle(depth + 1)) return false;
        Space();
      }
      if (!Looking(")")) return Fail(at_, "se esperaba ')' en el modelo de contenido");
      ++at_;
    } else if (!Name()) {
      return false;
    }
    // At most one of '?', '*' or '+' follows a particle.
    if (Looking("?") || Looking("*") || Looking("+")) ++at_;
    return true;
  }

  bool AttributeListDeclaration() {
    at_ += 9;
    if (!RequireSpace() || !Name()) return false;
    for (;;) {
      // Every attribute definition needs white space before it; only '>' may follow without it.
      const bool spaced = Space();
      if (Looking(">")) {
        ++at_;
        return true;
      }
      if (!spaced) return Fail(at_, "falta un espacio en la declaración de atributos");
      if (!Name() || !RequireSpace() || !AttributeType() || !RequireSpace() || !DefaultValue()) return false;
    }
  }

  bool AttributeType() {
    // Keyword matches prefixes, so longer words come first. If "ID" were tried before "IDREFS", it
    // would match and leave "REFS" behind as garbage.
    for (const std::string_view type : {"CDATA", "IDREFS", "IDREF", "ID", "ENTITIES", "ENTITY", "NMTOKENS", "NMTOKEN"})
      if (Keyword(type)) return true;
    const bool notation = Keyword("NOTATION");
    if (notation && !RequireSpace()) return false;
    if (!Looking("(")) return Fail(at_, "tipo de atributo no válido");
    ++at_;
    for (;;) {
      Space();
      // A NOTATION enumeration lists Names; a plain enumeration lists Nmtokens, which may begin
      // with a digit.
      const std::size_t length = notation ? NameLength(text_.substr(at_)) : NmtokenLength(text_.substr(at_));
      if (length == 0) return Fail(at_, "valor no válido en una enumeración de atributo");
      at_ += length;
      Space();
      if (Looking(")")) {
        ++at_;
        return true;
      }
      if (!Looking("|")) return Fail(at_, "se esperaba '|' o ')' en una enumeración de atributo");
      ++at_;
    }
  }

  bool DefaultValue() {
    if (Keyword("#REQUIRED") || Keyword("#IMPLIED")) return true;
    if (Keyword("#FIXED") && !RequireSpace()) return false;
    // One past the opening quote: adding a reference problem's offset within the value gives its
    // offset in the text.
    const std::size_t from = at_ + 1;
    std::string_view value;
    if (!Literal(value)) return false;
    if (auto problem = CheckReferences(value, ReferenceContext::AttributeValue, entities_))
      return Fail(from + problem->offset, problem->description);
    return true;
  }

  bool EntityDeclaration() {
    at_ += 8;
    if (!RequireSpace()) return false;
    // "<!ENTITY % name" declares a parameter entity. The '%' must be followed by white space.
    const bool parameter = Looking("%");
    if (parameter) {
      ++at_;
      if (!RequireSpace()) return false;
    }
    const std::string_view name = NameHere();
    if (name.empty()) return Fail(at_, "entidad sin nombre");
    if (!RequireSpace()) return false;
    if (Looking("\"") || Looking("'")) {
      const std::size_t from = at_ + 1;
      std::string_view literal;
      if (!Literal(literal)) return false;
      if (auto problem = CheckReferences(literal, ReferenceContext::EntityValue, entities_))
        return Fail(from + problem->offset, problem->description);
      // A parameter entity keeps its replacement text for later references. A general entity is
      // declared only while no unread parameter entity came before it.
      if (parameter) {
        parameters_.try_emplace(std::string(name), ReplacementText(literal));
      } else if (!unread_) {
        entities_.Declare(name, KindOfLiteral(literal));
      }
      return End();
    }
    if (!ExternalId(false)) return false;
    bool unparsed = false;
    // " NDATA name" makes the entity unparsed. Otherwise the cursor goes back so that End skips
    // the space before '>'.
    const std::size_t beforeSpace = at_;
    if (Space() && Keyword("NDATA")) {
      if (parameter) return Fail(at_, "una entidad de parámetro no puede ser NDATA");
      if (!RequireSpace() || !Name()) return false;
      unparsed = true;
    } else {
      at_ = beforeSpace;
    }
    if (parameter) {
      // An external parameter entity is stored without text, so a later reference to it sets
      // unread_ instead of reading anything.
      parameters_.try_emplace(std::string(name), std::nullopt);
    } else if (!unread_) {
      entities_.Declare(name, unparsed ? Entities::Kind::Unparsed : Entities::Kind::External);
    }
    return End();
  }

  bool NotationDeclaration() {
    // Skips "<!NOTATION". The identifier may be public alone.
    at_ += 10;
    if (!RequireSpace() || !Name() || !RequireSpace() || !ExternalId(true)) return false;
    return End();
  }

  std::string_view text_;
  bool standalone_;
  Entities& entities_;
  std::vector<std::string>& parameterStack_;
  // Parameter entities declared so far: the text of an internal one, nothing
  // for an external one.
  std::unordered_map<std::string, std::optional<std::string>> parameters_;
  bool unread_ = false;  // a parameter entity was not read: later declarations are not processed
  std::size_t at_ = 0;
  std::optional<Malformation> problem_;
};

}  // namespace

std::optional<Malformation> CheckDoctype(std::string_view text, bool standalone, Entities& entities) {
  // A fresh stack for each declaration: only the nested readers of this one call share it.
  std::vector<std::string> parameterStack;
  DtdReader reader(text, standalone, entities, parameterStack);
  return reader.Doctype();
}

}  // namespace pontexa::saga::detail
