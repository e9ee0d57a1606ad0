#pragma once

#include "JsonTree.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace devsim {

// Which request reads a stored object: a configuration get/set, an ability get, a
// per-channel ability get, or the identity get.
enum class Store { Config, Ability, ChannelAbility, Info };

struct Section {
    JValue value;  // what follows the section's name in the reply
    int ret = 100; // a fixture may make the device refuse a name with its own code
};

// The texts a device answers with, loaded from fixture files. Each file holds one device
// reply per line, exactly as the device sends it:
//   { "Name" : "X", "Ret" : 100, "SessionID" : "0x00000000", "X" : { ... } }
// Empty lines and lines starting with '#' are notes. Later folders override earlier ones.
class SectionStore {
public:
    // The file that feeds each store inside a fixture folder.
    static QString FileName(Store store);

    // Reads every store file of `dir` that exists. Returns false with `error` naming the
    // file and line of the first text that is not a well-formed device reply.
    bool loadDir(const QString& dir, QString* error);

    // A recorder's fixtures give a per-channel object once, as "Base.[0]"; every other
    // channel below `channels` that the fixtures leave out starts as a copy of it.
    void fillChannels(int channels);

    const Section* find(Store store, const QString& name) const;
    Section* find(Store store, const QString& name);
    void put(Store store, const QString& name, const Section& section);
    QStringList names(Store store) const;

private:
    // Copies of a store (every device of a kind starts from the same texts) share each
    // section until one of them changes it: find() without const gives a store its own.
    QHash<QString, std::shared_ptr<Section>> m_stores[4];
};

// Parses one reply line into its name and section. Returns false with `error` otherwise.
bool ParseFixtureLine(const QString& line, QString& name, Section& section, QString* error);

} // namespace devsim
