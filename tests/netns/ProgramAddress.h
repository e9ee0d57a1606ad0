#pragma once

#include "ui/Unit1.h"

#include <QComboBox>
#include <QTest>

// The program's address on the private test network (scripts/netns-run).
inline const char* const ProgramAddress = "10.78.0.1";

// Makes the window search and send from the program's address.
inline void UseProgramAddress(TForm1& f) {
    for (int i = 0; i < f.InterfaceLists.size(); ++i)
        if (f.InterfaceLists[i].IP.contains(ProgramAddress)) {
            f.SelectInterfaces->setCurrentIndex(i);
            f.SelectInterfacesChange(i);
            f.SelectIP->setCurrentIndex(f.InterfaceLists[i].IP.indexOf(ProgramAddress));
        }
    QCOMPARE(f.SelectIP->currentText(), QString(ProgramAddress));
}
