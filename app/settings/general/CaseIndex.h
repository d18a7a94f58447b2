#pragma once

// Menus and tile choosers offer the cases of an enumeration in declaration
// order; these turn a case into its position and back.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "core/common/CaseNames.h"

namespace orvane::settings {

template <typename E>
int caseIndex(E value)
{
    const auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == value)
            return static_cast<int>(i);
    return -1;
}

template <typename E>
std::optional<E> caseAt(int index)
{
    const auto cases = allCases<E>();
    if (index < 0 || static_cast<std::size_t>(index) >= cases.size())
        return std::nullopt;
    return cases[static_cast<std::size_t>(index)];
}

// The stored names of all cases, in order.
template <typename E>
QStringList caseNameList()
{
    QStringList names;
    for (E value : allCases<E>()) {
        const auto name = caseName(value);
        names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    return names;
}

// The options of a menu or tile chooser, [{value, title}], whose values are
// the titles' positions.
inline QVariantList optionList(const QStringList& titles)
{
    QVariantList options;
    for (qsizetype i = 0; i < titles.size(); ++i)
        options.push_back(QVariantMap{{QStringLiteral("value"), static_cast<int>(i)}, {QStringLiteral("title"), titles[i]}});
    return options;
}

} // namespace orvane::settings
