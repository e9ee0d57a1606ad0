/*
 * Moves the Camera page's stream encoding settings between a loaded camera section and the page's
 * lists and check boxes. The Streams table describes the main and the extra stream alike through
 * member pointers: which StreamValues and StreamItems inside the section belong to the stream, and
 * which window control shows each field. That lets ShowEncodingValues and EncodingShown handle
 * both streams with one loop each. The compression, snapshot size and profile controls, shared by
 * both streams, are handled outside the table.
 */
#include "ui/Unit1.h"

#include "pages/CameraPage.h"
#include "ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// A list of a stream, the value it shows and the items it offers.
struct StreamList {
    QComboBox* TForm1::*list;
    std::optional<QString> StreamValues::*value;
    std::optional<QStringList> StreamItems::*items;
};

// The controls of one stream.
struct StreamControls {
    StreamValues CameraValues::*values;
    StreamItems CameraItems::*items;
    // Six lists per stream, in the order resolution, frame rate, GOP, bit rate, bit-rate control
    // and quality; every entry must be filled for each stream.
    StreamList lists[6];
    // The smart list is shown by index and video and audio as flags, so these three sit outside
    // `lists`.
    QComboBox* TForm1::*smart;
    QCheckBox* TForm1::*video;
    QCheckBox* TForm1::*audio;
};

using F = TForm1;
using S = StreamValues;
using I = StreamItems;
// clang-format off
const StreamControls Streams[] = {
    {&CameraValues::main, &CameraItems::main,
     {{&F::MainResolution, &S::resolution, &I::resolutions}, {&F::MainFPS, &S::fps, &I::fps},
      {&F::MainGOP, &S::gop, &I::gop}, {&F::MainBitRate, &S::bitRate, &I::bitRates},
      {&F::MainBitRateControl, &S::bitRateControl, &I::bitRateControls},
      {&F::MainQuality, &S::quality, &I::qualities}},
     &F::SmartH264_1, &F::MainVideo, &F::MainAudio},
    {&CameraValues::extra, &CameraItems::extra,
     {{&F::ExtraResolution, &S::resolution, &I::resolutions}, {&F::ExtraFPS, &S::fps, &I::fps},
      {&F::ExtraGOP, &S::gop, &I::gop}, {&F::ExtraBitRate, &S::bitRate, &I::bitRates},
      {&F::ExtraBitRateControl, &S::bitRateControl, &I::bitRateControls},
      {&F::ExtraQuality, &S::quality, &I::qualities}},
     &F::SmartH264_2, &F::ExtraVideo, &F::ExtraAudio}};
// clang-format on

} // namespace

void TForm1::ShowEncodingValues(const CameraSection& s) {
    // Items first: a value may select one of them.
    ShowItems(MainCompression, s.items.compressions);
    ShowItems(SnapSize, s.items.snapSizes);
    ShowItems(ProfileEncode, s.items.profiles);
    for (const StreamControls& c : Streams) {
        for (const StreamList& l : c.lists)
            ShowItems(this->*l.list, s.items.*c.items.*l.items);
        ShowItems(this->*c.smart, (s.items.*c.items).smart);
    }

    Show(MainCompression, s.values.compression);
    Show(SnapSize, s.values.snapSize);
    // The profile and smart lists carry an index rather than a text, unlike the other lists.
    ShowIndex(ProfileEncode, s.values.profile);
    for (const StreamControls& c : Streams) {
        const StreamValues& v = s.values.*c.values;
        for (const StreamList& l : c.lists)
            Show(this->*l.list, v.*l.value);
        ShowIndex(this->*c.smart, v.smart);
        Show(this->*c.video, v.video);
        Show(this->*c.audio, v.audio);
    }
}

void TForm1::EncodingShown(CameraValues& v) const {
    // Only the encoding fields of `v` are written; ImageShown fills the rest of the same object.
    v.compression = Shown(MainCompression);
    v.snapSize = Shown(SnapSize);
    v.profile = IndexShown(ProfileEncode);
    for (const StreamControls& c : Streams) {
        StreamValues& stream = v.*c.values;
        for (const StreamList& l : c.lists)
            stream.*l.value = Shown(this->*l.list);
        stream.smart = IndexShown(this->*c.smart);
        stream.video = Shown(this->*c.video);
        stream.audio = Shown(this->*c.audio);
    }
}
