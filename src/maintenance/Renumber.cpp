/*
 * Plans and carries out giving ticked devices consecutive addresses by UDP address change, without
 * a login session. A caller builds a Plan with MakePlan, stops if PlanRefusal is non-empty, and
 * asks Question. For each reachable device it then calls ChangeAddress with the next address, and
 * turns the Step, or a SocketError, into a DeviceOutcome with OutcomeOf. The text ChangeAddress
 * sends is a copy of the entry's text with the new address, mask and gateway, and the caller keeps
 * that copy when the device accepts.
 */
#include "maintenance/Renumber.h"

#include "discovery/TableString.h"
#include "discovery/UdpAddressChange.h"
#include "protocol/Clock.h"
#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"

namespace Renumber {

bool Reachable(const TableString& entry) {
    // A device counts as reachable only when its udp text holds a non-empty GateWay value.
    return !KeyValue(entry.NetWork_NetCommon_udp, "GateWay").isEmpty();
}

Plan MakePlan(const QString& start, const QString& mask, const QString& gateway, int selected,
              int skipped) {
    Plan p;
    p.start = start;
    p.mask = mask;
    p.gateway = gateway;
    p.selected = selected;
    p.skipped = skipped;
    // Only reachable devices get addresses, so the offset is selected - skipped - 1: 5 ticked with
    // 2 skipped gives offset 2 from the start. An empty last is what PlanRefusal reports as out of
    // range.
    p.last = start.isEmpty() ? QString() : IPAddLast(start, selected - skipped - 1);
    return p;
}

QString PlanRefusal(const Plan& plan) {
    if (plan.start.isEmpty() || plan.last.isEmpty())
        return QCoreApplication::translate("Renumber", "IP выходит за диапазон");
    // A row added by hand shows no mask and no gateway: nothing is sent without them.
    if (plan.mask.isEmpty())
        return QCoreApplication::translate("Renumber", "Не указана маска (поле Submask пусто)");
    if (plan.gateway.isEmpty())
        return QCoreApplication::translate("Renumber", "Не указан шлюз (поле GateWay пусто)");
    const QString none = QStringLiteral("0.0.0.0");
    if (plan.mask == none || plan.gateway == none)
        return QCoreApplication::translate("Renumber", "Отсутсвует маска или шлюз");
    if (!IsIPv4(plan.mask))
        return QCoreApplication::translate("Renumber", "Неверная маска: «%1»").arg(plan.mask);
    if (!IsIPv4(plan.gateway))
        return QCoreApplication::translate("Renumber", "Неверный шлюз: «%1»").arg(plan.gateway);
    return QString();
}

QString Question(const Plan& plan) {
    return QCoreApplication::translate("Renumber", "Автонумеровать %1 устройств?\rБудет пропущено: "
                                                   "%2\rIP диапазон: %3 - %4\rМаска: %5\rШлюз: %6")
        .arg(QString::number(plan.selected), QString::number(plan.skipped), plan.start, plan.last,
             plan.mask, plan.gateway);
}

QString ChangedText(const QString& entryText, const QString& ip, const Plan& plan) {
    QString text = entryText;
    // Addresses go into the text in the form IPToHex gives them, not dotted.
    SetKeyValue(text, "HostIP", IPToHex(ip));
    SetKeyValue(text, "Submask", IPToHex(plan.mask));
    SetKeyValue(text, "GateWay", IPToHex(plan.gateway));
    return text;
}

Step ChangeAddress(const QString& entryText, const QString& ip, const Plan& plan,
                   const QString& pcMac, const QString& user, const QString& password,
                   const QString& localAddress, const std::function<void()>& whileWaiting) {
    Step step;
    step.changedText = ChangedText(entryText, ip, plan);
    const QByteArray datagram = UdpAddressChange::Datagram(
        pcMac, user, PasswordHash(password), UdpAddressChange::Members(step.changedText));
    // The change goes out as one datagram carrying the user and the password's hash. An absent
    // reply leaves ret empty, which OutcomeOf reports as no answer.
    step.ret = UdpAddressChange::Send(datagram, pcMac, localAddress, {},
                                      UdpAddressChange::ReplyTimeoutMs, whileWaiting);
    return step;
}

DeviceOutcome OutcomeOf(const Step& step, const QString& newIp) {
    DeviceOutcome out;
    out.time = LocalNow();
    if (!step.ret) {
        out.stage = DeviceOutcome::NoAnswer;
        out.text = NoReplyText();
    } else {
        out.ret = *step.ret;
        // Success is decided by IsSuccess on the reply's Ret, and anything else is a refusal whose
        // text comes from RefusalText.
        const bool ok = IsSuccess(out.ret);
        out.stage = ok ? DeviceOutcome::Done : DeviceOutcome::Refused;
        try {
            out.text = ok ? QCoreApplication::translate("Renumber", "Новый IP: %1").arg(newIp)
                          : RefusalText(out.ret);
        } catch (const ConversionError& e) {
            out.text = e.message(); // a "Ret" that is not a number
        }
    }
    return out;
}

DeviceOutcome OutcomeOf(const SocketError& error) {
    DeviceOutcome out;
    out.time = LocalNow();
    // A socket that could not be set up is reported like a silent device, with the socket's
    // message as the text.
    out.stage = DeviceOutcome::NoAnswer;
    out.text = error.message();
    return out;
}

QString NoReplyText() {
    return QCoreApplication::translate("Renumber", "UDP ответ не получен");
}

QString SkippedText() {
    return QCoreApplication::translate("Renumber", "Пропущено");
}

} // namespace Renumber
