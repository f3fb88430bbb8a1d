.pragma library
// Which Kaso inkjet model a resolved model name is: "KC61", "KC62", "KS61" or "".
// Pages compare this rather than spelling model names themselves.
var kasoModels = { "Zelmar KC61": "KC61", "Zelmar KC62": "KC62", "Zelmar KS61": "KS61" }

function kasoKind(modelName) {
    var k = kasoModels[String(modelName)]
    return k === undefined ? "" : k
}

function isKaso(modelName) { return kasoKind(modelName) !== "" }
