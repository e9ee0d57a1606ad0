#include "ui/Unit1.h"

#include <QComboBox>

void TForm1::ReadLanInterfaces() {
    int defaultIndex = -1;
    InterfaceLists = BuildInterfaceLists(SystemAdapters(), &defaultIndex);
    SelectInterfaces->clear();
    SelectIP->clear();
    for (const InterfaceList& l : InterfaceLists)
        SelectInterfaces->addItem(l.Description);
    if (defaultIndex < 0)
        return;
    SelectInterfaces->setCurrentIndex(defaultIndex);
    SelectIP->addItems(InterfaceLists[defaultIndex].IP);
    SelectIP->setCurrentIndex(0);
}

void TForm1::SelectInterfacesChange(int index) {
    if (index < 0 || index >= InterfaceLists.size())
        return;
    SelectIP->clear();
    SelectIP->addItems(InterfaceLists[index].IP);
    SelectIP->setCurrentIndex(0);
}
