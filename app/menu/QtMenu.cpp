/*
 * Turns a plain Menu value into Qt widgets: show clears the root QMenu and fill rebuilds it
 * recursively. Submenus come from a pool of QMenu objects that only grows, handed out in
 * depth-first order from index 0 on each show. Between fills a submenu is never deleted, only
 * detached and refilled, so a menu of the same shape reuses the same objects. keySequence and
 * qtKey turn a MenuShortcut's code point and modifier flags into a Qt key sequence.
 */
#include "app/menu/QtMenu.h"

#include <QAction>

#include "app/menu/StatusIcons.h"

namespace orvane::menu {

namespace {

// Maps the menu's key code points to Qt keys. For example, U+F706 is F1 plus 2, giving Qt::Key_F3,
// and 'a' falls through to the end and becomes 'A', which is Qt::Key_A.
int qtKey(char32_t key)
{
    // The range U+F704…U+F717 holds exactly twenty function keys, F1…F20, in order.
    if (key >= 0xF704 && key <= 0xF717)
        return Qt::Key_F1 + static_cast<int>(key - 0xF704);
    switch (key) {
    case 0xF700: return Qt::Key_Up;
    case 0xF701: return Qt::Key_Down;
    case 0xF702: return Qt::Key_Left;
    case 0xF703: return Qt::Key_Right;
    case 0xF729: return Qt::Key_Home;
    case 0xF72B: return Qt::Key_End;
    case 0xF72C: return Qt::Key_PageUp;
    case 0xF72D: return Qt::Key_PageDown;
    case U' ': return Qt::Key_Space;
    case U'\r': return Qt::Key_Return;
    case U'\t': return Qt::Key_Tab;
    case U'\b': return Qt::Key_Backspace;
    case 0x1B: return Qt::Key_Escape;
    default: break;
    }
    // Letters and other characters: Qt names them by their upper case.
    return QChar::toUpper(key);
}

} // namespace

QKeySequence keySequence(const MenuShortcut& shortcut)
{
    // Command maps to Meta and Option to Alt, and each flag adds its Qt modifier bit to the key
    // code.
    int modifiers = 0;
    if (shortcut.modifiers.contains(HotkeyModifiers::shift))
        modifiers |= Qt::SHIFT;
    if (shortcut.modifiers.contains(HotkeyModifiers::control))
        modifiers |= Qt::CTRL;
    if (shortcut.modifiers.contains(HotkeyModifiers::option))
        modifiers |= Qt::ALT;
    if (shortcut.modifiers.contains(HotkeyModifiers::command))
        modifiers |= Qt::META;
    return QKeySequence(qtKey(shortcut.key) | modifiers);
}

QtMenu::QtMenu(int submenus)
    : root_(std::make_unique<QMenu>())
{
    // An item's tool tip (a record's whole text) shows when the pointer rests on it.
    root_->setToolTipsVisible(true);
    // Making the submenus here means they exist before the tray takes the root menu; submenu grows
    // the pool up to each index.
    for (int i = 0; i < submenus; ++i)
        submenu(static_cast<std::size_t>(i));
}

QtMenu::~QtMenu() = default;

// Returns the pooled submenu at index, creating every missing one up to it; each is parented to
// the root, which deletes them with itself.
QMenu* QtMenu::submenu(std::size_t index)
{
    while (submenus_.size() <= index) {
        auto* sub = new QMenu(root_.get());
        sub->setToolTipsVisible(true);
        submenus_.push_back(sub);
    }
    return submenus_[index];
}

void QtMenu::show(const Menu& menu)
{
    // Submenu numbering restarts at 0 on every show, so the first submenu item always gets the
    // first pooled QMenu.
    std::size_t nextSubmenu = 0;
    fill(root_.get(), menu, nextSubmenu);
}

void QtMenu::fill(QMenu* into, const std::vector<MenuItem>& items, std::size_t& nextSubmenu)
{
    // The old items go; the kept submenus are only detached.
    const auto old = into->actions();
    // Actions whose menu() is set are submenu entries and are only removed. Plain actions and
    // separators made by an earlier fill are parented to this menu and are deleted later, once no
    // handler still runs on them.
    for (QAction* action : old) {
        into->removeAction(action);
        if (!action->menu() && action->parent() == into)
            action->deleteLater();
    }
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::separator: into->addSeparator(); break;
        case MenuItem::Kind::submenu: {
            // The counter is passed by reference through the recursion, so nested submenus take
            // the next indices in depth-first order.
            QMenu* sub = submenu(nextSubmenu++);
            sub->setTitle(QString::fromStdString(item.title));
            sub->setIcon(menuSymbol(item.symbol));
            fill(sub, item.children, nextSubmenu);
            into->addMenu(sub);
            break;
        }
        case MenuItem::Kind::text:
        case MenuItem::Kind::action: {
            // A badge follows a tab, which QMenu shows as a separate column at the item's end,
            // like shortcut text.
            QString title = QString::fromStdString(item.title);
            if (!item.badge.empty())
                title += QLatin1Char('\t') + QString::fromStdString(item.badge);
            auto* action = new QAction(menuSymbol(item.symbol), title, into);
            // Text items are always disabled; action items follow their enabled flag.
            action->setEnabled(item.kind == MenuItem::Kind::action && item.enabled);
            // Only items with a checked value become checkable, so plain actions show no check
            // mark.
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(*item.checked);
            }
            if (item.shortcut)
                action->setShortcut(keySequence(*item.shortcut));
            // WidgetShortcut keeps the shortcut tied to the menu widget, so the key shown beside
            // an item does not act as an application-wide shortcut.
            action->setShortcutContext(Qt::WidgetShortcut);
            if (!item.tooltip.empty())
                action->setToolTip(QString::fromStdString(item.tooltip));
            // The callback is copied into the lambda, and the action is the connection's context,
            // so the connection ends when a later fill deletes the action.
            if (item.action)
                QObject::connect(action, &QAction::triggered, action, [run = item.action] { run(); });
            into->addAction(action);
            break;
        }
        }
    }
}

} // namespace orvane::menu
