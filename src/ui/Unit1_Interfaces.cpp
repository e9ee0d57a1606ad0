/*
 * Fills the adapter and address pickers from the system's adapters and tells the device table
 * which local subnets exist. ReadLanInterfaces builds InterfaceLists, and SelectInterfacesChange
 * later refills SelectIP from the same lists, so a picker index must match the order of
 * InterfaceLists.
 */
#include "ui/Unit1.h"

#include "discovery/DeviceListModel.h"

#include <QComboBox>
#include <QHostAddress>

void TForm1::ReadLanInterfaces() {
    int defaultIndex = -1;
    InterfaceLists = BuildInterfaceLists(SystemAdapters(), &defaultIndex);
    SelectInterfaces->clear();
    SelectIP->clear();
    QList<LocalSubnet> subnets;
    for (const InterfaceList& l : InterfaceLists) {
        SelectInterfaces->addItem(l.Description);
        for (qsizetype i = 0; i < l.IP.size(); ++i)
            subnets << LocalSubnet{QHostAddress(l.IP[i]).toIPv4Address(),
                                   QHostAddress(l.Mask.value(i)).toIPv4Address()};
    }
    TableStrings->SetLocalSubnets(subnets);
    // Without a default adapter, both pickers stay without a selection and SelectIP stays empty.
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
