// IncrementalRenderer: renders the versions of one growing reply (a streamed
// answer), each exactly as the whole pipeline renders it
// (ContentLoader::render), at a cost that follows the part of the text still
// changing rather than the whole text.
//
// The text is cut after blank lines, before the items of bullet lists and
// the rows of tables, and after the lines that close a heading, a thematic
// break or a fence, into a settled head and an open tail. A cut settles when
// nothing that can follow it changes what comes before it:
//   - the preprocessor leaves nothing open across it (no tag, code span or
//     fence, display formula, "$$", LaTeX environment or chart fence; see
//     MarkdownPreprocessor::preprocessPiece), and what it decided about tags
//     is carried on;
//   - the markdown block before it is closed by the line after it: no fence
//     or raw HTML block still open, no list that the next line (a marker)
//     could continue; a list may go on with a bullet item, which starts
//     an item of its own (the items of an unordered list render alike in
//     one list or in two, and an ordered list ends before it) when it is
//     indented by fewer spaces (up to three) than the content of the
//     list's last item; without a
//     blank line, only a block closed on the piece's last line, or a table
//     that the next row continues;
//   - the line after it starts with a character that is not white space,
//     "$" or "<", or is such a bullet item.
// A heading's spacing depends on whether the block before it is a heading:
// a piece after a head that ends with one is parsed after an empty heading.
// A table's rows render each on its own, after the header that gives their
// number of cells: a head may end in a table still open, kept apart from its
// blocks with its header and delimiter lines, after which the next piece
// (and the tail) is parsed; the rows it begins with join the table's.
// The head is preprocessed, parsed and rendered once, a piece at a time, and
// kept as the running join of its blocks. Each version renders only its tail
// and joins the tail's blocks onto the head with the merge algebra of
// ViewHierarchy: the same joins, in the same order, as the whole render. (A
// join only appends after the components before it, so the head's
// components are kept apart, in a part of the list that every version's
// list shares.)
//
// A paragraph's lines of prose settle one by one: a cut before a line that
// begins as prose and follows a line that does too (a letter, a bracket, a
// quote, ...: no block begins so) settles inside the paragraph when its
// lines before the cut hold only inlines closed before it (no code span
// over a line's end), the last line inlines of its own, so that no later
// line can change how they parse. The head's blocks then end in the
// paragraph's text so far, through the break after its last settled line,
// and the next piece (or the tail) is parsed after a line of prose standing
// for that line (no line after it parses otherwise after the one or the
// other), its paragraph's text from the line after on. The piece is parsed
// and rendered together with the rest of the text, whose blocks the version
// then takes as they are; so is a piece that settles between blocks before
// the text's last line, which is still being written. A paragraph
// that turns out otherwise (a setext underline or a table's delimiter row
// comes, or a block begins on the line after) takes the head back to before
// it, and it settles no more inside the paragraph.
//
// A paragraph's last line, the text's, settles inside itself once the tail
// holds more than a few words of it: it is cut after a space inside its
// last text that follows closed inlines only (see splitLastLine; neither
// an escaped character, "\\[", nor a "]" that no open "[" comes before
// opens anything), the paragraph's text up to the cut settling as the
// head's end, from the same
// parse that renders the version. What follows the cut then parses after a
// word and a space (no later text changes how the inlines before it parse,
// and a cut has a space before it either way), and each later version
// parses and renders only that rest, as long as the text before the cut is
// preprocessed as it was (the head goes back otherwise). Lines that hold a
// "|" (which a table's delimiter row could make a header of other cells)
// or "]:" do not settle so.
//
// So does the last line of a list that the tail is (not indented), in its
// last item holding one paragraph (no task): the list's text up to the cut
// settles as the head's end, and what follows the cut is parsed as prose
// after a word and a space and filled in with that item's paragraph style,
// as the list fills in the item's text. Once a line follows that line (an
// item may begin, or the item's count change), the head goes back to
// before the list, which renders and settles whole.
//
// A tail whose first line cannot yet join the head (it may still continue
// the head's last list item) renders with the head's last piece, from the
// head as it was before that piece.
//
// A text that does not extend the head, or a change of a feature gate the
// pipeline reads, starts a new head.
//
// Link reference definitions ("[label]: ...") resolve links anywhere in a
// text, before or after them (see ReferenceLabels for how labels are
// matched):
//   - a piece (settling, or the tail) is parsed after the settled pieces
//     that first define a label it uses, each closed off by an HTML comment
//     block, and only its own blocks are rendered;
//   - a piece whose blocks begin with texts (and whose other blocks, after
//     them, hold no bracket) settles whatever the text after it may define,
//     and keeps where its texts lie in the head's open text or the text
//     component that text was closed into (see SettledText); a definition
//     that comes later, settled or in the tail, for a label it uses renders
//     it again in place, with the definition that counts (the first of the
//     label's), the rest of the head as it was; when the definition only
//     gives its label another URL (as its line streams in, in the tail),
//     the links to the label in such a text take the new target in place,
//     without parsing the text again (see SettledText::links); and the
//     first definition of a label it uses undefined (of at most two) puts
//     in place its text as rendered, when it settled, with that label
//     defined (see SettledText::ifDefined);
//   - any other piece does not settle while the text after it may define a
//     label it uses (and not yet defined by the head), and a definition
//     that comes later for a label such a piece uses makes the head stale
//     from the first piece that uses the label: the head goes back to
//     before that piece, and settles anew from there up to where it can.
// Text that cannot be a definition ("]:" in code, after other text on its
// line, with nothing after the colon) changes nothing.
//
// The head's open text (the text its blocks end with, which the next
// block may join) is shared by the versions (AttributedString::share), so
// that a version copies only what its tail adds to it.
//
// Not thread-safe: one thread at a time (ContentLoader serialises the
// renders of one message).
//
//   IncrementalRenderer renderer(RendererConfiguration::shared(), services);
//   for (const std::string& version : streamedVersions) show(renderer.render(version));
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/markdown/components/reference_labels.h"
#include "app/markdown/components/renderer.h"
#include "app/markdown/markdown_preprocessor.h"

namespace zorb::markdown {

class IncrementalRenderer {
 public:
  IncrementalRenderer(RendererConfiguration configuration, RendererServices services);

  // What ContentLoader::render(text, false, configuration, false, services)
  // gives. `unchangedPrefix`: how many bytes at the start of `text` the
  // caller knows to be those of the last text rendered (they are then not
  // compared again).
  ComponentList render(std::string_view text, std::size_t unchangedPrefix = 0);

  // Bytes at the start of the last text rendered that belong to the settled
  // head.
  std::size_t settledLength() const { return head_.text.size(); }
  const RendererConfiguration& configuration() const { return configuration_; }
  // The settled texts' renders again kept to bring marks up to date (for
  // tests).
  std::size_t spliceCount() const { return head_.splices.size(); }

 private:
  static constexpr std::size_t kGates = 5;

  // The destination and title of each label a text defines, by the label's
  // key (markup::linkLabelKey).
  using DefinitionValues = std::map<std::string, std::pair<std::string, std::string>>;
  // A settled piece that defines labels, with the labels it defines (as the
  // parser reads it): the blocks of it, as preprocessed, that hold the
  // definitions (see definitionBlocks), and what they define.
  struct DefiningPiece {
    std::string text;
    ReferenceLabels defines;
    DefinitionValues values;
  };
  // A settled piece whose blocks begin with texts, which joined onto the
  // head's open text (the one numbered `serial`, see Head::openSerial):
  // their text lies there from `start` to `end` (UTF-16 units). A
  // definition that comes later for a label it uses renders it again in
  // place, after the head as its mark keeps it. It may go on with other
  // blocks after `leading` texts (SIZE_MAX when it has none), which close
  // that open text and which no definition changes (no bracket is in their
  // text). Its labels' keys, and the definitions of them it was rendered
  // with.
  // A piece that joins other blocks (quotes, tables, lists holding
  // blocks) is rendered again whole (`views`): its blocks, joined, are its
  // texts from `start` to `end` of the open text `serial` (which they
  // close into the component before `componentsAt`), `componentCount`
  // components at `componentsAt` of the head's, and the first `trailing`
  // units of the open text numbered `serial + 1`; a render again in place
  // must give as many components.
  struct SettledText {
    std::string prepared;
    std::size_t serial = 0, start = 0, end = 0;
    std::size_t leading = SIZE_MAX;
    std::vector<std::string> keys;
    DefinitionValues resolved;
    bool views = false;
    std::size_t componentsAt = 0, componentCount = 0, trailing = 0;
    // Where the links to each label lie in its text (UTF-16 units from
    // `start`), for the labels it was last rendered with a definition whose
    // destination is a URL (only for a text without views or rows): a
    // definition whose destination changes to another URL (as it streams
    // in) only replaces those links' targets, without rendering the piece
    // again. A label missing here renders the piece again.
    std::map<std::string, std::vector<ui::TextRange>> links;
    // For each label it uses that nothing defined when it settled (when
    // there are at most two such labels): its text rendered then with that
    // label defined as well (see renderIfDefined), and where the links to
    // the label lie in it. A definition that comes later for that label
    // alone (the others resolving as they did) puts that text in place,
    // its links taking their target, without rendering the piece again.
    // Dropped once the piece is rendered again.
    struct Defined {
      ui::AttributedString text;
      std::vector<ui::TextRange> links;
    };
    std::map<std::string, Defined> ifDefined;
    // A piece of rows of a table (`rows`): the `rowCount` rows from
    // `rowsAt` of the table numbered `table` (see OpenTable::serial).
    bool rows = false;
    std::size_t table = 0, rowsAt = 0, rowCount = 0;
  };
  // A settled text rendered again: the text of piece `pieceId`, from
  // `start` to `end` of the open text numbered `serial`, became `text`; or,
  // with `components`, the head's components from `componentsAt` on (as
  // many) became those.
  struct Splice {
    std::uint64_t pieceId = 0;
    std::size_t serial = 0, start = 0, end = 0;
    ui::AttributedString text;
    std::optional<ComponentList> components;
    std::size_t componentsAt = 0;
    // Or, with `rows`, the rows of table `table` from `componentsAt` on.
    std::optional<ComponentList> rows;
    std::size_t table = 0;
    // Or, with `patch`, the links over `links` (from `start` of that text)
    // took those targets; the characters stay.
    bool patch = false;
    std::vector<std::pair<ui::TextRange, std::string>> links;
  };
  // A table the head ends with, whose rows may go on: a header and
  // delimiter line of as many cells as its own (what a piece of further
  // rows is parsed after), and its components so far. The head's blocks
  // end before it.
  struct OpenTable {
    std::string lead;
    ComponentList headers, rows;
    std::size_t serial = 0;  // the table's number, rising in the order tables open
  };
  // The head as it was before one of its pieces settled, and the labels
  // that piece may use.
  struct Mark {
    std::size_t textSize = 0;
    MarkdownPreprocessor::Carry carry;
    std::optional<ViewHierarchy> blocks;
    ComponentList components;
    bool hasText = false, endsWithList = false, endsWithHeading = false;
    std::optional<OpenTable> table;
    std::size_t definingPieces = 0;
    ReferenceLabels used;
    bool inParagraph = false;
    std::size_t paragraphStart = 0;
    std::size_t listContent = 0;
    std::string midLine;
    std::size_t midLineStart = 0;
    std::optional<ui::TextAttributes> itemFill;
    // The piece's number (rising in the order pieces settle), the head's
    // open text's number then, and how many splices were made before it.
    std::uint64_t pieceId = 0;
    std::size_t openSerial = 0;
    std::size_t spliceLogSize = 0;
    std::optional<SettledText> text;  // when the piece can be rendered again in place
    std::size_t definitionRun = SIZE_MAX;
  };
  struct Head {
    std::string text;  // the settled text, as it came
    MarkdownPreprocessor::Carry carry;
    // Its blocks joined in order (none before the first), with the
    // components taken out into `components` (all of it shared): each
    // version joins its tail onto a copy of what is left, texts only.
    std::optional<ViewHierarchy> blocks;
    ComponentList components;
    bool hasText = false;                 // its text is not empty once preprocessed and trimmed
    bool endsWithList = false;
    // When it ends with a list: where the content of the list's last item
    // begins on its first line (see itemContentColumn; 0 when not known).
    std::size_t listContent = 0;
    bool endsWithHeading = false;  // its last block is a heading
    std::optional<OpenTable> table;
    // Whether the head ends inside a paragraph (after one of its lines,
    // before a line that goes on with it): the next piece is then parsed
    // after a line of prose (see lead), and the head's blocks end in the
    // paragraph's text so far, through the break after its last line.
    bool inParagraph = false;
    std::size_t paragraphStart = 0;  // the mark of the piece that began that paragraph
    // When the head ends inside a line after its text (see settleInLine):
    // the text from the head's on as preprocessed, up to and with a space
    // after which the rest of that line follows; the head's blocks end in
    // its paragraph's text through that space. Every text preprocessed
    // from the head on must begin with it.
    std::string midLine;
    std::size_t midLineStart = 0;  // the mark of the line's first piece inside it
    // When that line is the last line of the last item of a list (not
    // indented) that the text ends with: what that item's text is filled in
    // with (its paragraph style), which the rest of the line, rendered as
    // prose, is filled in with too. The head's blocks then end in the list's
    // text through the space.
    std::optional<ui::TextAttributes> itemFill;
    // The text after a head of this size settles inside a line no more: its
    // start was rewritten otherwise than its pieces assumed.
    std::size_t noMidLineAt = SIZE_MAX;
    // Cuts inside a paragraph up to here are not tried: the paragraph
    // turned out not to go on as they assumed.
    std::size_t paragraphCutsFrom = 0;
    std::size_t triedUpTo = 0;  // cuts up to here were tried from this head and did not settle
    // Cuts up to here cannot settle: the piece from the head on uses a
    // label that the text defines there.
    std::size_t waitFor = 0;
    ReferenceLabels used;     // labels its pieces may use, counted by piece
    ReferenceLabels defined;  // labels its pieces surely define
    std::vector<DefiningPiece> definingPieces;  // in order
    // The first of definingPieces that defines each label, by the label's
    // key: the definition that counts, found without going through them.
    std::unordered_map<std::string, std::size_t> firstDefiner;
    // One for each piece, in order; added to without moving those before (a
    // copy of the renderer adds to marks of its own, of just their size).
    std::deque<Mark> marks;
    // The open text (the text the head's blocks end with) is numbered: a
    // piece that joins anything but text closes it into a component of its
    // own, at closedAt[its number] (SIZE_MAX when it was empty), and the
    // next one opens.
    std::size_t openSerial = 0;
    std::vector<std::size_t> closedAt;
    std::uint64_t nextPieceId = 0;
    // Every settled text rendered again, in order, so that a state kept
    // from before (a mark) can be brought up to date.
    // (A deque: adding to it moves none of those before, also in a copy of
    // the renderer.)
    std::deque<Splice> splices;
    // The pieces with a SettledText that use each label key, by piece.
    std::unordered_map<std::string, std::vector<std::uint64_t>> users;
    // Labels the pieces without one may use, counted by piece.
    ReferenceLabels usedElsewhere;
    // The keys the tail defined at the last render (whose users may have
    // been rendered with those definitions).
    std::vector<std::string> tailKeys;
    // When the head ends after a line that defines a label, inside the
    // paragraph that line is in (see followsDefinitionLine): the mark of
    // the first piece that settled so in that paragraph. A table's
    // delimiter row later in the paragraph makes a table of it and its
    // definitions none: the head then goes back there, and cuts after such
    // lines up to `definitionCutsFrom` are not tried again.
    std::size_t definitionRun = SIZE_MAX;
    std::size_t definitionCutsFrom = 0;
    // Tables by number: the next one's, and where each closed table's
    // component lies in `components`.
    std::size_t nextTableSerial = 0;
    std::unordered_map<std::size_t, std::size_t> tableAt;
  };

  enum class Settled { yes, no, headIsStale };

  std::array<bool, kGates> readGates() const;
  ComponentList render(std::string_view text, std::size_t unchangedPrefix, bool restarted);
  // Settles what it can of `text` after the head; false when the head
  // turned stale more often than `rollBacks` allows, which leaves it
  // unusable.
  bool advance(std::string_view text, int rollBacks = 8);
  // `later`: what the text after the cut may define (see advance). A piece
  // that makes the head stale leaves the labels it defines anew in `stale`.
  Settled settle(std::string_view text, std::size_t cut,
                 std::span<const std::pair<std::size_t, ReferenceLabels>> later, ReferenceLabels& stale);
  // Takes the head back to before its first piece that may use one of
  // `labels`; false when none does.
  bool rollBack(const ReferenceLabels& labels);
  // Takes the head back to before the piece of `first`. `sharedSince`:
  // whether the head's texts were shared after that piece began (see
  // settleInLine).
  void restore(std::deque<Mark>::iterator first, bool sharedSince = true);
  // `text` rendered from the head as it was before its last piece (not
  // settling anything).
  ComponentList renderBehindLastPiece(std::string_view text);
  // What a piece after the head is parsed after, as the head ends: the
  // open table's lead, an empty heading after a heading, a line of prose
  // inside a paragraph, or nothing.
  std::string_view lead() const;
  // Whether a piece after the head begins a block of its own (lead() is
  // nothing or the empty heading).
  bool beginsBlock() const;
  // `prepared` parsed after the head's pieces that may define a label it
  // uses, and after lead(); its own blocks rendered (after an open table,
  // the first is that table with the piece's rows only).
  // `parsedAlone`, when given, is lead() and `prepared` parsed on their own.
  // After a head that ends inside a paragraph, the first block is the rest
  // of that paragraph. With a `splitLine` (of lead() and `prepared`, 1 the
  // first), the blocks before it go to `blocks` and those after to `after`,
  // and the paragraph it is in is cut there: its lines before it (through
  // the break after them) end `blocks`, its lines from it on begin `after`.
  // None when the blocks do not render so (the head's paragraph does not go
  // on, no paragraph goes on over the split, a line before it holds an
  // inline that later lines may change, or a child of the paragraph does
  // not render as text). With `atBlock`, the split falls between blocks
  // instead, at a block of its own on the line `splitLine` that is not
  // rendered (kPieceCloser), and none when a block goes on over it.
  // With `cutLine`, when the last block is a paragraph (the piece's only
  // one, unless the piece is cut between blocks) whose last line (the
  // text's) may be cut inside itself (see splitLastLine), its text up
  // to the cut is `lineHead` and the rest of it takes the paragraph's
  // place; `lineRest`: the bytes after the cut.
  // With `cutLine`, a piece that is a list whose last item holds one
  // paragraph is cut so too in its last line, what that item's text is
  // filled in with then in `itemFill`.
  struct PieceBlocks {
    std::vector<ViewHierarchy> blocks, after;
    std::optional<ViewHierarchy> lineHead;
    std::size_t lineRest = 0;
    std::optional<ui::TextAttributes> itemFill;
  };
  std::optional<PieceBlocks> renderPiece(std::string prepared, const ReferenceLabels& used,
                                         const markup::Markup* parsedAlone, int splitLine = 0,
                                         bool atBlock = false, bool cutLine = false) const;
  // The text after `cut` preprocessed (after `carry`) as render() makes the
  // tail when the head ends at `cut`, for the piece that settles there to
  // be parsed and rendered with it, after kPieceCloser (see RenderedTail);
  // none when the rest may hold another cut, goes on with a table, or would
  // not render as the tail after that head.
  std::optional<std::string> restOfText(std::string_view text, std::size_t cut,
                                        const MarkdownPreprocessor::Carry& carry) const;
  // Settles the piece from the head to `cut` (preprocessed into `prepared`,
  // leaving `carry`), which ends inside a paragraph that the line at `cut`
  // goes on with; false when it cannot (see renderPiece). The rest of the
  // text is rendered with it and kept for this version (tail_).
  bool settleInParagraph(std::string_view text, std::size_t cut, const MarkdownPreprocessor::Carry& carry,
                         std::string prepared, const ReferenceLabels& used);
  // Whether the tail, preprocessed into `prepared` (with the head's midLine
  // taken off), may settle inside its last line: a single line of a
  // paragraph (or with `severalLines`, lines of one, which renderPiece
  // checks), long enough to be worth it, whose last line holds nothing a
  // table's row could be made of and no line a definition (the line's
  // start is then the same in every version's parse, and what stands for
  // the part before a cut changes no cells). `lineStart`: where the tail
  // starts in `text`.
  bool mayCutLine(std::string_view text, std::size_t lineStart, const std::string& prepared,
                  bool severalLines = false) const;
  // Settles the start of `prepared`, the tail (preprocessed after the
  // head), up to the cut that `rendered` found in its last line (see
  // PieceBlocks::lineHead), and leaves `prepared` with the rest: the next
  // piece is parsed after kLineBefore. False when the cut is not there.
  struct PieceBlocks;
  bool settleInLine(std::string& prepared, PieceBlocks& rendered);
  // The open table's block with `more` rows after its own.
  ViewHierarchy tableBlock(const ViewHierarchy& more) const;
  // Adds the mark of a piece about to settle (the head as it is), using
  // `used`.
  Mark& pushMark(const ReferenceLabels& used);
  // After a piece joined its blocks: one that joined anything but text
  // (`joinedView`) closed the open text, `openBefore` units long, into the
  // component at `componentsBefore`.
  void noteJoined(bool joinedView, std::size_t openBefore, std::size_t componentsBefore);
  // Adds a defining piece after the head's others.
  void addDefiningPiece(DefiningPiece piece);
  // What a piece that uses `used` is parsed after: for each label, the
  // first defining piece that defines it (lastDefiner_ after the head's,
  // firstDefiner_ before them), each closed off by kPieceCloser, in order.
  std::string definitionsBefore(const ReferenceLabels& used) const;
  // The definition that counts of `key`: the head's first, else `tail`'s;
  // null when neither defines it. It points into the head's or `tail`'s
  // defining pieces: valid while they are unchanged.
  const std::pair<std::string, std::string>* definitionOf(const std::string& key, const DefiningPiece* tail) const;
  // The settled text of `mark`'s piece rendered again after the head's
  // defining pieces and `tail`; none when it renders as anything but text.
  // Keeps where its links to each label lie (SettledText::links).
  std::optional<ui::AttributedString> renderSettledText(Mark& mark, const DefiningPiece* tail);
  // The same after `markers` (defining labels first, each by a destination
  // of its own: `byMarker` holds the key and the target of each marker's
  // link target), the links to each marked label retargeted, and where
  // they lie in `links`.
  using MarkedLabels = std::map<std::string, std::pair<std::string, std::string>>;
  std::optional<ui::AttributedString> renderMarkedText(Mark& mark, const DefiningPiece* tail,
                                                       const DefiningPiece* markers, const MarkedLabels& byMarker,
                                                       std::map<std::string, std::vector<ui::TextRange>>& links);
  // Fills in the SettledText::ifDefined of `mark`'s piece, which just
  // settled.
  void renderIfDefined(Mark& mark);
  // The settled text of `mark`'s piece as it renders now, from its
  // SettledText::ifDefined, when just one of its labels turned defined
  // since it rendered (by a URL); none otherwise. Keeps where its links lie.
  // `targets`: the link target of each destination, as far as known.
  std::optional<ui::AttributedString> definedText(SettledText& settled, const DefiningPiece* tail,
                                                  std::map<std::string, std::optional<std::string>>& targets);
  // The blocks of `mark`'s piece rendered so (see renderSettledText), after
  // `first` (which then defines its labels first) when given.
  std::optional<PieceBlocks> renderSettledPiece(Mark& mark, const DefiningPiece* tail,
                                                const DefiningPiece* first = nullptr);
  // The targets that the links of the settled text of piece `id` take
  // with the definitions that count now, when only the targets of its
  // links differ from those it was rendered with (see SettledText::links):
  // a splice that replaces them; none when the piece must be rendered
  // again.
  // `targets`: the link target of each destination, as far as known.
  std::optional<Splice> linkPatch(std::uint64_t id, const SettledText& settled, const DefiningPiece* tail,
                                  std::map<std::string, std::optional<std::string>>& targets) const;
  // Adds `patch` (a splice that retargets links) to the head's splices, in
  // place of an earlier patch of the same links that no mark has replayed
  // yet and that only patches follow: a definition streaming in retargets
  // the same links at every version, which would otherwise add a splice
  // each time.
  void recordPatch(Splice patch);
  // Whether a line "[key]: destination" defines the label of `key` (see
  // renderSettledText).
  bool spellsItsLabel(const std::string& key);
  // Those of a piece with views, joined: its leading text, its components
  // and its trailing text (see SettledText::views); none when they are no
  // longer as many components.
  struct SettledBlocks {
    ui::AttributedString leading;
    ComponentList components;
    ui::AttributedString trailing;
  };
  std::optional<SettledBlocks> renderSettledBlocks(Mark& mark, const DefiningPiece* tail);
  // The rows of `mark`'s piece, a piece of rows, rendered so; none when
  // they are no longer as many.
  std::optional<ComponentList> renderSettledRows(Mark& mark, const DefiningPiece* tail);
  // `rows` put in place of those from `at` on of the table numbered
  // `table`: the open one, or the component of a closed one in
  // `components`; false when it is neither.
  bool replaceRows(ComponentList& components, std::optional<OpenTable>& open, std::size_t table, std::size_t at,
                   const ComponentList& rows) const;
  // `blocks` joined so; none when they are texts only.
  static std::optional<SettledBlocks> joinedApart(std::vector<ViewHierarchy> blocks);
  // Renders again in place the settled texts that use one of `keys` and
  // were rendered with another definition of it than the one that counts
  // now (see definitionOf); false when one cannot be (the head must then go
  // back to before it).
  bool refreshUsers(const std::vector<std::string>& keys, const DefiningPiece* tail);
  // Whether refreshUsers would render anything again.
  bool usersAreStale(const std::vector<std::string>& keys, const DefiningPiece* tail);
  // The settled pieces using one of `keys` whose texts resolved it otherwise
  // than the definitions now do (the first of them only, with `firstOnly`).
  std::vector<std::uint64_t> staleUsers(const std::vector<std::string>& keys, const DefiningPiece* tail, bool firstOnly);
  // The splice made in a state of the head: `blocks` and `components`, whose
  // open text is numbered `openSerial`; false when it does not fit.
  bool applySplice(std::optional<ViewHierarchy>& blocks, ComponentList& components, std::optional<OpenTable>& table,
                   std::size_t openSerial,
                   const Splice& splice) const;
  // The splices from `from` on of pieces before `beforePiece` made in such
  // a state.
  bool replaySplices(std::optional<ViewHierarchy>& blocks, ComponentList& components, std::optional<OpenTable>& table,
                     std::size_t openSerial,
                     std::uint64_t beforePiece, std::size_t from) const;
  Mark* markOfPiece(std::uint64_t id);
  // The definitions the tail (preprocessed into `prepared`) makes, as a
  // defining piece; none when it makes none, or when they cannot be told
  // apart from the rest of it (`known` false: the tail ends inside a block
  // that would take in what looks them up).
  std::optional<DefiningPiece> tailDefinitions(const std::string& prepared, bool& known) const;
  ComponentList renderWhole(std::string_view text) const;

  RendererConfiguration configuration_;
  RendererServices services_;
  std::optional<std::array<bool, kGates>> gates_;
  Head head_;
  // The tail of a text that a piece settled with, inside a paragraph (see
  // settleInParagraph) or between blocks (see restOfText): for
  // that text's size, the head's size and number of
  // pieces, its preprocessed text and its blocks. Dropped when the head goes
  // back.
  struct RenderedTail {
    std::size_t textSize = 0, headSize = 0, pieces = 0;
    std::string prepared;
    std::vector<ViewHierarchy> blocks;
  };
  std::optional<RenderedTail> tail_;
  std::unordered_map<std::string, bool> spelled_;  // spellsItsLabel's answers
  // Defining pieces that renderPiece takes as coming before the head's
  // (`firstDefiner_`) and after them (`lastDefiner_`), while a settled
  // text renders again (see renderSettledPiece).
  const DefiningPiece* firstDefiner_ = nullptr;
  const DefiningPiece* lastDefiner_ = nullptr;
  bool behindLastPiece_ = false;  // within renderBehindLastPiece
  // List markers' widths as services_.measurer measures them, kept for all
  // the renders of pieces (see Renderer::shareMarkerWidths).
  mutable std::unordered_map<std::string, double> markerWidths_;
};

}  // namespace zorb::markdown
