import QtQuick
import TarvikSettingsUI

// The bold title at the head of a stage; never cut or wrapped.
Text {
    font.pixelSize: SettingsStyle.bodySize
    font.weight: Font.DemiBold
    color: SettingsStyle.primary
    wrapMode: Text.NoWrap
}
