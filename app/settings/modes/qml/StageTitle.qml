import QtQuick
import TarvikSettingsUI

// The bold title at the head of a stage; never cut or wrapped; as high as
// the controls beside it, centred on them.
Text {
    height: Math.max(26, implicitHeight)
    verticalAlignment: Text.AlignVCenter
    font.pixelSize: SettingsStyle.bodySize
    font.weight: Font.DemiBold
    color: SettingsStyle.primary
    wrapMode: Text.NoWrap
}
