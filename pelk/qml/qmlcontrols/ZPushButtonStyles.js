.pragma library
// The colours of the push button styles: Confirm 0, Cancel 1, ListBtn 2.
var styles = [
    { normal: "#FFD7BA94", hover: "#FFDDC4A4", pressed: "#FFC1A785", disabled: "#80D7BA94", text: "#FFFFFFFF", textHover: "#FFFFFFFF" },
    { normal: "#FFF1F3F5", hover: "#FFF3F5F6", pressed: "#FFD8DADC", disabled: "#FFF1F3F5", text: "#FF333333", textHover: "#FF333333" },
    { normal: "#FFF5F6F7", hover: "#FFFF8F6C", pressed: "#FFE58061", disabled: "#FFF5F6F7", text: "#FF333333", textHover: "#FFFFFFFF" }
]
function style(type) { return styles[type] !== undefined ? styles[type] : styles[0] }
