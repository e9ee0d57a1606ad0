#include "Unit1.h"

#include "Sections.h"

// The Camera page is built by its own change; until then it has no controls and its
// sections are fetched but not shown.

void TForm1::BuildCameraTab() {}

void TForm1::BuildCameraNameLists() {}

void TForm1::ResetCameraPage() {}

void TForm1::FillCameraSection(int) {}

void TForm1::SaveCameraPage(SaveOutcome&) {}

void TForm1::ChannelChange(int) {
    if (SessionOpen() && ActiveIndex < TableStrings.size() && SessionDevice().Channel > 1) {
        TableString& d = SessionDevice();
        for (QString TableString::*f :
             {&TableString::Simplify_Encode, &TableString::Encode_Capability,
              &TableString::Camera_Param, &TableString::AVEnc_SmartH264,
              &TableString::AVEnc_SmartH264V2, &TableString::Detect_MotionDetect,
              &TableString::Detect_LossDetect, &TableString::Detect_BlindDetect,
              &TableString::Detect_Analyze, &TableString::Detect_HumanDetection})
            (d.*f).clear();
        SetDefault(QStringLiteral("Камера"));
        TCP_UpdatePages();
    }
}

void TForm1::StreamTypeChange(int) {}
