// The merge of a group of likely duplicates.
#include "formats/duplicatemerge.h"

#include "datastore/recordedit.h"
#include "datastore/referencetables.h"
#include "datastore/sessionchanges.h"
#include "search/musictypes.h"

#include <cstring>

namespace {

// The merge keeps choices, not values: sources_ holds for each field the index of the record to
// copy from, and musicTypes_ holds the set itself, since it may come from no single record. keep()
// and the constructor reset all choices through takeDefaults(), and take() and setMusicTypes()
// then alter them. merged() builds the result without touching the group, and apply() stores it
// and deletes the rest. The names here follow the order of TMergeField, which indexes them.
const char* const kFieldNames[kMergeFieldCount] = {
    "Name", "Bus. Type", "Address", "Address 2", "City",        "State",
    "ZIP",  "Phone",     "FAX",     "Contact",   "Music Types",
};

// The phone or fax as the editor shows its three fields.
std::string numberText(const char* area, const char* prefix, const char* number) {
    // A number with any part filled counts as a value: only a prefix and number give "()
    // 555-0123", so the defaults do not complete it from another record.
    if (!area[0] && !prefix[0] && !number[0])
        return "";
    return std::string("(") + area + ") " + prefix + "-" + number;
}

// Fields not listed here stay as they are in the target. Phone and fax move all three parts
// together, so that two records' numbers never mix.
void copyPart(rec& to, const rec& from, TMergeField field) {
    switch (field) {
    case kMergeName:
        std::memcpy(to.name, from.name, sizeof to.name);
        break;
    case kMergeBusinessType:
        to.businessType = from.businessType;
        break;
    case kMergeAddress1:
        std::memcpy(to.address1, from.address1, sizeof to.address1);
        break;
    case kMergeAddress2:
        std::memcpy(to.address2, from.address2, sizeof to.address2);
        break;
    case kMergeCity:
        std::memcpy(to.city, from.city, sizeof to.city);
        break;
    case kMergeState:
        to.state = from.state;
        break;
    case kMergeZip:
        std::memcpy(to.zip, from.zip, sizeof to.zip);
        break;
    case kMergePhone:
        std::memcpy(to.phoneArea, from.phoneArea, sizeof to.phoneArea);
        std::memcpy(to.phonePrefix, from.phonePrefix, sizeof to.phonePrefix);
        std::memcpy(to.phoneNumber, from.phoneNumber, sizeof to.phoneNumber);
        break;
    case kMergeFax:
        std::memcpy(to.faxArea, from.faxArea, sizeof to.faxArea);
        std::memcpy(to.faxPrefix, from.faxPrefix, sizeof to.faxPrefix);
        std::memcpy(to.faxNumber, from.faxNumber, sizeof to.faxNumber);
        break;
    case kMergeContact:
        std::memcpy(to.contact, from.contact, sizeof to.contact);
        break;
    case kMergeMusicTypes:
        to.musicTypes = from.musicTypes;
        break;
    case kMergeFieldCount:
        break;
    }
}

} // namespace

const char* mergeFieldName(TMergeField field) {
    return field >= 0 && field < kMergeFieldCount ? kFieldNames[field] : "";
}

std::string mergeFieldText(const rec& r, TMergeField field) {
    switch (field) {
    case kMergeName:
        return r.name;
    case kMergeBusinessType:
        return r.businessType >= 0 && r.businessType < numBusinessTypes
                   ? businessTypes[r.businessType]
                   : "";
    case kMergeAddress1:
        return r.address1;
    case kMergeAddress2:
        return r.address2;
    case kMergeCity:
        return r.city;
    case kMergeState:
        return r.state >= 0 && r.state < kNumStates ? abbr[r.state] : "";
    case kMergeZip:
        return r.zip;
    case kMergePhone:
        return numberText(r.phoneArea, r.phonePrefix, r.phoneNumber);
    case kMergeFax:
        return numberText(r.faxArea, r.faxPrefix, r.faxNumber);
    case kMergeContact:
        return r.contact;
    case kMergeMusicTypes:
        return musicTypeNames(r.musicTypes);
    case kMergeFieldCount:
        break;
    }
    return "";
}

// Types and states are judged by the stored index, not the text: an index past the end of its
// table reads as "" but still counts as a value.
bool mergeFieldEmpty(const rec& r, TMergeField field) {
    if (field == kMergeBusinessType)
        return r.businessType < 0;
    if (field == kMergeState)
        return r.state < 0;
    if (field == kMergeMusicTypes)
        return r.musicTypes == 0;
    return mergeFieldText(r, field).empty();
}

TDuplicateMerge::TDuplicateMerge(TDuplicateGroup group) : group_(std::move(group)) {
    takeDefaults();
}

// Choices made earlier with take() or setMusicTypes() are lost, so the kept record has to be
// picked first. An index outside the group changes nothing.
void TDuplicateMerge::keep(size_t index) {
    if (index >= size())
        return;
    kept_ = index;
    takeDefaults();
}

// The group must hold at least one record, since the kept one is read at once. If record 0 is kept
// without a city, record 1 has none either and record 2 has one, the city's source becomes 2; if
// none has one it stays 0.
void TDuplicateMerge::takeDefaults() {
    for (int f = 0; f < kMergeFieldCount; ++f) {
        const auto field = static_cast<TMergeField>(f);
        sources_[f] = kept_;
        if (!mergeFieldEmpty(*group_.records[kept_], field))
            continue;
        for (size_t i = 0; i < size(); ++i) {
            if (!mergeFieldEmpty(*group_.records[i], field)) {
                sources_[f] = i;
                break;
            }
        }
    }
    // Replaces the source the loop gave the music types and fills musicTypes_, which the loop does
    // not set.
    take(kMergeMusicTypes, kAllRecords);
}

void TDuplicateMerge::take(TMergeField field, size_t from) {
    if (field < 0 || field >= kMergeFieldCount)
        return;
    // kAllRecords means something for music types alone; for another field it fails the range
    // check below and is ignored. Sets are bit masks, so 5 and 2 join to 7.
    if (field == kMergeMusicTypes && from == kAllRecords) {
        sources_[field] = kAllRecords;
        musicTypes_ = 0;
        for (const rec* r : group_.records)
            musicTypes_ |= r->musicTypes;
        return;
    }
    if (from >= size())
        return;
    sources_[field] = from;
    if (field == kMergeMusicTypes)
        musicTypes_ = group_.records[from]->musicTypes;
}

void TDuplicateMerge::setMusicTypes(int32_t set) {
    musicTypes_ = set;
    sources_[kMergeMusicTypes] = kAllRecords;
    // A set that is exactly one record's reads as taken from it.
    int32_t all = 0;
    for (const rec* r : group_.records)
        all |= r->musicTypes;
    // Tested before the single records, so a set equal to the union reads as all records even when
    // one record holds it too. A set that matches nothing also keeps kAllRecords as its source,
    // with the value in musicTypes_.
    if (set == all)
        return;
    for (size_t i = 0; i < size(); ++i) {
        if (group_.records[i]->musicTypes == set) {
            sources_[kMergeMusicTypes] = i;
            return;
        }
    }
}

rec TDuplicateMerge::merged() const {
    rec result = *group_.records[kept_];
    // Stops before the music types, which come from musicTypes_ because their source may be
    // kAllRecords, no valid index.
    for (int f = 0; f < kMergeMusicTypes; ++f)
        copyPart(result, *group_.records[sources_[f]], static_cast<TMergeField>(f));
    result.musicTypes = musicTypes_;
    return result;
}

rec* TDuplicateMerge::apply() {
    rec* keptRecord = group_.records[kept_];
    // Worked out before anything is deleted, as the sources may point to records that the loop
    // below removes.
    const rec fields = merged();
    beginChangeStep();
    if (!sameStoredFields(*keptRecord, fields)) {
        // The journal needs the old contents, which the next call overwrites.
        const rec before = *keptRecord;
        replaceRecordFields(keptRecord, fields);
        noteChanged(before, keptRecord);
    }
    for (size_t i = 0; i < size(); ++i) {
        if (i == kept_)
            continue;
        rec* doomed = group_.records[i];
        // Copied first because the record is released before the deletion is noted.
        const rec before = *doomed;
        deleteRecordFromList(doomed);
        noteDeleted(before);
    }
    endChangeStep();
    markDatabaseChanged();
    // Drops the pointers to the deleted records; the kept one is now at index 0.
    group_.records = {keptRecord};
    kept_ = 0;
    return keptRecord;
}
