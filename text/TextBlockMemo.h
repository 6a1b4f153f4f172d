// TextBlockMemo: private to the text drawing and its tests: the recent
// short texts one font drew, each with everything its layout read and what
// the layout gave (the glyph runs handed to the drawing, the clip area they
// were drawn in, the scale and the layout record after the call), so that a
// call with the same inputs draws the same runs again without walking the
// text. Owned by the font's text cache and dropped with it, whenever the
// font's glyph data may have changed. Drawing thread only.
//
// A call is kept only when its layout drew nothing but runs of glyphs:
// a call that filled a selection or a caret, drew a glyph on its own (a
// page's draw handler, the glyph hook, one blit each) or gave more runs or
// pieces than an entry holds is not kept, and neither is a text longer
// than MaxText.
#pragma once

#include <cstdint>
#include <memory>

#include "core/ValueTypes.h"
#include "render/draw/DrawTransformed.h"
#include "text/TextLayout.h"

class C_Surface;

// Up to Sets x Ways kept calls, a key in either of two sets its hash
// picks, the least recently used entry of the two replaced.
class TextBlockMemo {
public:
    static constexpr int MaxText = 32; // bytes of the longest text kept
    static constexpr int MaxPieces = MaxText + 3; // every character and the ellipsis dots
    static constexpr int MaxRuns = 4; // runs of one kept call
    static constexpr int Ways = 8; // entries a key may sit in
    static constexpr int Sets = 64; // groups of Ways entries
    // The words of a key: the call's inputs, bit for bit (see the text
    // drawing's MemoKeyOf), the text's bytes among them; 69 are written.
    static constexpr int KeyWords = 72;
    // The leading words the hash reads: the box, the pen and the text.
    static constexpr int HashedWords = 20;

    // A call's inputs, filled whole by its writer (not zeroed first: a key
    // is built every call).
    struct Key {
        std::uint32_t words[KeyWords]; // compared byte for byte
    };
    // One run of pieces drawn from one page, with the hotspot the glyph
    // parameters held when it was drawn.
    struct Run {
        C_Surface* page = nullptr; // the font's page at pagePosition
        std::int32_t pagePosition = -1; // in the font's page list
        C_Vector2D hotspot; // of the glyph parameters
        int first = 0; // the run's first piece
        int count = 0; // its pieces
    };
    // A kept call: its key and what it gave.
    struct Entry {
        Key key; // the call's inputs
        float scale = 0; // of the glyphs
        float clipX1 = 0; // left of the clip area the runs were drawn in
        float clipY1 = 0; // its top
        float clipX2 = 0; // its right
        float clipY2 = 0; // its bottom
        TextLayout layout; // the record after the call
        int runCount = 0; // runs drawn, in order
        Run runs[MaxRuns]; // the runs
        TransformedPiece pieces[MaxPieces]; // the runs' pieces, one after another
    };
    // What an uncached call's drawing hands over while it runs; abandoned
    // by anything an entry cannot hold.
    struct Recording {
        bool abandoned = false; // the call cannot be kept
        int runCount = 0; // runs handed over
        int pieceCount = 0; // pieces handed over
        Run runs[MaxRuns]; // the runs
        TransformedPiece pieces[MaxPieces]; // their pieces
        // Adds a run as it is drawn; abandons the recording when it does
        // not fit.
        void AddRun(C_Surface* page, std::int32_t pagePosition, const C_Vector2D& hotspot,
                    const TransformedPiece* from, int count);
    };

    TextBlockMemo() = default;
    TextBlockMemo(const TextBlockMemo&) = delete;
    TextBlockMemo& operator=(const TextBlockMemo&) = delete;

    // The hash of the key's leading words; never 0, which marks a free
    // entry.
    static std::uint64_t HashOf(const Key& key);
    // The entry kept for the key, or none.
    Entry* Find(const Key& key, std::uint64_t hash);
    // Keeps the recording for the key in place of the least recently used
    // entry of its set; none when the recording was abandoned or no memory
    // can be had.
    Entry* Keep(const Key& key, std::uint64_t hash, const Recording& recording);
    // Drops one entry.
    void Forget(const Entry& entry);
    // Drops every entry.
    void Clear();

    // Calls drawn again from an entry, since the memo was made.
    std::uint64_t Hits() const { return hits_; }
    // Counts one call drawn again.
    void NoteHit() { ++hits_; }

private:
    // A set's hashes (0 for a free entry) and stamps (the clock when each
    // entry was last found or kept), apart from the entries, so that a
    // lookup reads one line and only the entry whose hash matches.
    static void SetsOf(std::uint64_t hash, std::uint64_t (&sets)[2]);
    struct Tags {
        std::uint64_t hashes[Ways] = {};
        std::uint32_t stamps[Ways] = {};
    };
    std::unique_ptr<Tags[]> tags_; // Sets, made with the entries
    std::unique_ptr<Entry[]> entries_; // Sets x Ways, made on the first Keep
    std::uint32_t clock_ = 0;
    std::uint64_t hits_ = 0;
};
