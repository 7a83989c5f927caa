// Merging a group of likely duplicates into one record: the record kept,
// and for each field the record whose value it keeps. By default the kept
// record keeps its own values and takes from the others, in the group's
// order, a value where its own is empty; its music types become those of
// all the records. Applying the merge stores the kept record and deletes
// the others as one step of the journal, which undo takes back whole.
#pragma once

#include "datastore/duplicatefinder.h"
#include "datastore/record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The fields a merge chooses, as the panel lists them; the phone and the
// fax go whole, with their three parts.
enum TMergeField {
    kMergeName,
    kMergeBusinessType,
    kMergeAddress1,
    kMergeAddress2,
    kMergeCity,
    kMergeState,
    kMergeZip,
    kMergePhone,
    kMergeFax,
    kMergeContact,
    kMergeMusicTypes,
    kMergeFieldCount
};

// The field's name for the user ("Name", "Bus. Type", ...).
const char* mergeFieldName(TMergeField field);
// The field's value as the user reads it (Windows character set): the
// business type's name, the state's abbreviation, "(615) 555-0123", the
// music types' names.
std::string mergeFieldText(const rec& r, TMergeField field);
// Whether the record has no value in the field.
bool mergeFieldEmpty(const rec& r, TMergeField field);

class TDuplicateMerge {
  public:
    // The music types of every record of the group.
    static constexpr size_t kAllRecords = static_cast<size_t>(-1);

    // Keeps the group's first record, with the default choices.
    explicit TDuplicateMerge(TDuplicateGroup group);

    const TDuplicateGroup& group() const { return group_; }
    size_t size() const { return group_.records.size(); }

    // Makes the record at index the one kept, with the default choices.
    void keep(size_t index);
    size_t kept() const { return kept_; }

    // The record (its index in the group) whose value the field keeps;
    // kAllRecords for the music types of all of them.
    void take(TMergeField field, size_t from);
    size_t source(TMergeField field) const { return sources_[field]; }
    // Music types of the user's own choice, from none of the records.
    void setMusicTypes(int32_t set);

    // The kept record's stored fields after the merge.
    rec merged() const;

    // Stores the merged fields into the kept record and deletes the others
    // from recordList, noted in the journal as one step; marks the database
    // changed. Returns the kept record. The group's records other than the
    // kept one are released: the merge must not be used again.
    rec* apply();

  private:
    void takeDefaults();
    TDuplicateGroup group_;
    size_t kept_ = 0;
    std::array<size_t, kMergeFieldCount> sources_{};
    int32_t musicTypes_ = 0;
};
