// Both stored forms of every method kind, byte for byte: what a method writes after reading a JSON object, an
// old key=value settings string, or one on top of the other (so that keys one form lacks are seen to keep their
// values), and which words raise with which message.
#include "methods/MethodFactory.h"
#include "methods/OutputFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

// One row of the table, built by aggregate initialization in the order Kind, JsonText, LegacyText,
// Expected, so reordering the fields would silently shift every row's strings. A null JsonText or
// LegacyText skips that reading step. When both are given, the JSON is read first and the old
// string is applied on top. Every row in the table sets at least one of the two. A row with
// neither would check what a freshly built method writes.
struct StoredCase {
    // Name of the method kind, passed unchanged to MakeMethod and also printed in the failure
    // trace. The match is exact and case-sensitive: only the exact text "outputfolder" is built
    // directly, and every other spelling is sent to the factory. A kind that produces no method
    // makes the row's result "(no such kind)". No Expected string in the table equals that text,
    // so such a row always fails with its inputs shown in the trace.
    const char* Kind;
    // Read first when not null.
    const char* JsonText;
    // Read next, through the old form's settings string, when not null.
    const char* LegacyText;
    // The JSON the method then writes, a line break and the pairs it writes in the old form ("key=value;"), or
    // "error: " and the message of what reading raised.
    const char* Expected;
};

// Returns an owning pointer to a new, unloaded method of the given kind, or whatever the factory
// returns for it. StoredForms treats a null result as its own outcome instead of dereferencing it.
// Each call builds a separate object, so rows never share loaded state.
std::unique_ptr<TBatchMethod> MakeMethod(const std::string& kind) {
    // The output-folder kind is the only one this test constructs by its own class rather than
    // asking TBatchMethodFactory for it.
    if (kind == "outputfolder") return std::make_unique<TBatchMethodOutputFolder>();
    // Any other kind comes from the factory. The result may be null, and StoredForms checks for
    // that before using it.
    return TBatchMethodFactory::CreateMethod(kind);
}

// Builds the single string that a row's Expected text is compared against. It creates the method,
// reads the JSON and then the old settings string if each is given, and then writes both stored
// forms. Because the old string is read second, its keys override the JSON's, while keys it does
// not name keep what the JSON set. For example, the remove row reads start "3" and charlist "q"
// from JSON and then start "5" from the old string. It expects start "5" with charlist "q" kept.
std::string StoredForms(const StoredCase& row) {
    // A fresh method for each row, so nothing loaded by one row leaks into the next. The const
    // unique_ptr frees it on every return path, including the error return inside the catch.
    const std::unique_ptr<TBatchMethod> method = MakeMethod(row.Kind);
    // Returned text for a kind that yields no method. It begins with neither "{" nor "error: ", so
    // it cannot match any Expected value in the table.
    if (!method) return "(no such kind)";
    // Only the two reading steps are guarded here. An exception thrown later by SaveToStrings or
    // SaveToJSON is not turned into an "error: " string, and it leaves StoredForms.
    try {
        // The JSON text is parsed into an ordered_json and handed over in one call. A parse
        // failure throws an nlohmann::json exception, which derives from std::exception. It would
        // therefore also come back as "error: " followed by the library's message, instead of
        // leaving the test.
        if (row.JsonText) method->LoadFromJSON(Json::parse(row.JsonText));
        // The old form is passed as the raw text, with pairs written as name:"value"; in the
        // table. It is applied to whatever the JSON step already set. The script row shows this
        // order: JSON sets "return 1;", the string then sets "return 2;" followed by a line break,
        // and only the second value is written back.
        if (row.LegacyText) method->LoadFromLegacyString(row.LegacyText);
    } catch (const std::exception& error) {
        // The error form has no JSON and no pairs, only the prefix and the exception's what()
        // text. For example, old-form applyto "Bogus" is expected as "error: ApplyTo not
        // recognized (bogus)", and a non-array replace for listreplace is expected as "error:
        // Invalid type cast".
        return std::string("error: ") + error.what();
    }
    // Collects the name/value pairs of the old stored form. It starts empty for each row, so only
    // what SaveToStrings adds appears in the result.
    TNameValueList list;
    // The old form is saved before the JSON form, but the JSON text is placed first in the result.
    // Both reads see the same state left by the loading steps.
    method->SaveToStrings(list);
    // dump() with no indent writes compact JSON with no spaces after ':' or ','. Because the type
    // is ordered_json, keys come out in the order the method inserted them. Each Expected line
    // therefore fixes the key order as well as the values, and a method that adds the same keys in
    // another order fails. A single "\n" separates the JSON from the pairs.
    std::string result = method->SaveToJSON().dump() + "\n";
    // Each pair is written as name=value; with the semicolon after every pair, including the last.
    // Nothing is escaped here, so a value that holds ';' or '=' appears raw. For example, the
    // script default "return item.newBasename;" comes out as "script=return item.newBasename;;".
    // An empty list leaves only the JSON and the newline.
    for (const auto& [name, value] : list.Pairs())
        result += name + "=" + value + ";";
    // Returns the JSON line, the newline and the pair text, to be compared byte for byte with the
    // row's Expected string.
    return result;
}

// clang-format off
const StoredCase kStoredCases[] = {
    {"newname", R"~({})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", nullptr, R"~()~",
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", R"~({"mask":"<Name>_x","tagpage":5,"applyto":"EXTENSION"})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"<Name>_x","tagpage":5,"applyto":"extension"}
mask=<Name>_x;tagpage=5;applyto=extension;)~"},
    {"newname", R"~({"mask":7,"tagpage":"5","applyto":2})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", R"~({"tagpage":2.5})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", R"~({"tagpage":2.0})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":2,"applyto":"name"}
mask=;tagpage=2;applyto=name;)~"},
    {"newname", R"~({"tagpage":1e12})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", R"~({"tagpage":-99999999999})~", nullptr,
     R"~({"methodname":"newname","active":true,"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", nullptr, R"~(mask:"a$?$59$:$b";tagpage:"+7";applyto:"NameAndExtension";)~",
     R"~({"methodname":"newname","active":true,"mask":"a;b","tagpage":7,"applyto":"nameandextension"}
mask=a;b;tagpage=7;applyto=nameandextension;)~"},
    {"newname", nullptr, R"~(mask:"m";tagpage:" 7";)~",
     R"~({"methodname":"newname","active":true,"mask":"m","tagpage":0,"applyto":"name"}
mask=m;tagpage=0;applyto=name;)~"},
    {"newname", nullptr, R"~(mask:"m";tagpage:"99999999999";)~",
     R"~({"methodname":"newname","active":true,"mask":"m","tagpage":0,"applyto":"name"}
mask=m;tagpage=0;applyto=name;)~"},
    {"newname", R"~({"applyto":"name "})~", nullptr,
     R"~(error: ApplyTo not recognized (name ))~"},
    {"newname", nullptr, R"~(mask:"m";applyto:"Bogus";)~",
     R"~(error: ApplyTo not recognized (bogus))~"},
    // Without its case type or location a list fails to load instead of lower-casing every name.
    {"newcase", R"~({})~", nullptr, R"~(error: NewCaseType not recognized ())~"},
    {"newcase", R"~({"newcasetype":"upper"})~", nullptr, R"~(error: NewCaseLocation not recognized ())~"},
    {"newcase", R"~({"newcasetype":"upper","newcaselocation":7})~", nullptr,
     R"~(error: NewCaseLocation not recognized ())~"},
    {"newcase", nullptr, R"~()~",
     R"~({"methodname":"newcase","active":true,"newcasetype":"lower","newcaselocation":"all","applyto":"name"}
applyto=name;pattern=;regularexpressions=0;)~"},
    {"newcase", R"~({"newcasetype":"UPPER","newcaselocation":"pattern","applyto":"extension","pattern":"ab","regularexpressions":true,"posstart":"2","poscount":"3"})~", nullptr,
     R"~({"methodname":"newcase","active":true,"newcasetype":"upper","newcaselocation":"pattern","applyto":"extension","pattern":"ab","regularexpressions":true}
applyto=extension;pattern=ab;regularexpressions=1;)~"},
    {"newcase", R"~({"newcasetype":"title","newcaselocation":"position","pattern":"ab","regularexpressions":true,"posstart":"2","poscount":"3"})~", nullptr,
     R"~({"methodname":"newcase","active":true,"newcasetype":"title","newcaselocation":"position","applyto":"name","posstart":"2","poscount":"3"}
applyto=name;pattern=ab;regularexpressions=1;)~"},
    {"newcase", R"~({"newcasetype":"upper","newcaselocation":"position","casetype":"lowercase_pattern"})~", nullptr,
     R"~({"methodname":"newcase","active":true,"newcasetype":"lower","newcaselocation":"pattern","applyto":"name","pattern":"","regularexpressions":false}
applyto=name;pattern=;regularexpressions=0;)~"},
    {"newcase", R"~({"newcasetype":"x","newcaselocation":"y","casetype":"z","applyto":"w"})~", nullptr,
     R"~(error: NewCaseType not recognized (x))~"},
    {"newcase", R"~({"newcaselocation":"y","casetype":"z","applyto":"w"})~", nullptr,
     R"~(error: NewCaseType not recognized ())~"},
    {"newcase", R"~({"newcasetype":"lower","newcaselocation":"y","casetype":"z","applyto":"w"})~", nullptr,
     R"~(error: NewCaseLocation not recognized (y))~"},
    {"newcase", R"~({"newcasetype":"lower","newcaselocation":"all","casetype":"z","applyto":"w"})~", nullptr,
     R"~(error: CaseType not recognized (z))~"},
    {"newcase", R"~({"newcasetype":"lower","newcaselocation":"all","casetype":"","applyto":"w"})~", nullptr,
     R"~(error: ApplyTo not recognized (w))~"},
    {"newcase", nullptr, R"~(casetype:"UPPERCASE_firstletter";applyto:"extension";pattern:"p";regularexpressions:"1";)~",
     R"~({"methodname":"newcase","active":true,"newcasetype":"upper","newcaselocation":"firstletter","applyto":"extension"}
applyto=extension;pattern=p;regularexpressions=1;)~"},
    {"newcase", R"~({"newcasetype":"upper","newcaselocation":"position","posstart":"4"})~", R"~(pattern:"p";regularexpressions:"true";)~",
     R"~({"methodname":"newcase","active":true,"newcasetype":"lower","newcaselocation":"all","applyto":"name"}
applyto=name;pattern=p;regularexpressions=0;)~"},
    {"newcase", nullptr, R"~(casetype:"bad";applyto:"worse";)~",
     R"~(error: CaseType not recognized (bad))~"},
    {"newcase", nullptr, R"~(casetype:"invert";applyto:"worse";)~",
     R"~(error: ApplyTo not recognized (worse))~"},
    {"move", R"~({})~", nullptr,
     R"~({"methodname":"move","active":true,"movefrom":"1","movecount":"1","moveto":"1","relative":false,"backwards":false,"applyto":"name","regularexpressions":false}
movefrom=1;movecount=1;moveto=1;relative=0;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"move", nullptr, R"~()~",
     R"~({"methodname":"move","active":true,"movefrom":"1","movecount":"1","moveto":"1","relative":false,"backwards":false,"applyto":"name","regularexpressions":false}
movefrom=1;movecount=1;moveto=1;relative=0;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"move", R"~({"movefrom":"","movecount":"3","moveto":"5","relative":true,"backwards":true,"applyto":"nameandextension","regularexpressions":true})~", nullptr,
     R"~({"methodname":"move","active":true,"movefrom":"1","movecount":"3","moveto":"5","relative":true,"backwards":true,"applyto":"nameandextension","regularexpressions":true}
movefrom=1;movecount=3;moveto=5;relative=1;backwards=1;applyto=nameandextension;regularexpressions=1;)~"},
    {"move", R"~({"movefrom":2,"movecount":"","relative":"true","applyto":"NAME"})~", nullptr,
     R"~({"methodname":"move","active":true,"movefrom":"1","movecount":"1","moveto":"1","relative":false,"backwards":false,"applyto":"name","regularexpressions":false}
movefrom=1;movecount=1;moveto=1;relative=0;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"move", nullptr, R"~(movefrom:"2";moveto:"7";relative:"1";backwards:"1";applyto:"extension";regularexpressions:"1";)~",
     R"~({"methodname":"move","active":true,"movefrom":"2","movecount":"1","moveto":"7","relative":true,"backwards":true,"applyto":"extension","regularexpressions":true}
movefrom=2;movecount=1;moveto=7;relative=1;backwards=1;applyto=extension;regularexpressions=1;)~"},
    {"move", R"~({"applyto":"name "})~", nullptr,
     R"~(error: ApplyTo not recognized (name ))~"},
    {"remove", R"~({})~", nullptr,
     R"~({"methodname":"remove","active":true,"removetype":"position","start":"1","count":"1","pattern":"","backwards":false,"applyto":"name","regularexpressions":false,"casesensitive":false,"charlist":"","charexceptions":"","location":"anywhere"}
start=1;count=1;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"remove", nullptr, R"~()~",
     R"~({"methodname":"remove","active":true,"removetype":"position","start":"1","count":"1","pattern":"","backwards":false,"applyto":"name","regularexpressions":false,"casesensitive":false,"charlist":"","charexceptions":"","location":"anywhere"}
start=1;count=1;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"remove", R"~({"removetype":"CharList","start":"","count":"4","pattern":"x","backwards":true,"applyto":"extension","regularexpressions":true,"casesensitive":true,"charlist":"abc","charexceptions":"b","location":"End"})~", nullptr,
     R"~({"methodname":"remove","active":true,"removetype":"charlist","start":"1","count":"4","pattern":"x","backwards":true,"applyto":"extension","regularexpressions":true,"casesensitive":true,"charlist":"abc","charexceptions":"b","location":"end"}
start=1;count=4;backwards=1;applyto=extension;regularexpressions=1;)~"},
    {"remove", R"~({"removetype":"nonsense","location":"nowhere"})~", nullptr,
     R"~({"methodname":"remove","active":true,"removetype":"position","start":"1","count":"1","pattern":"","backwards":false,"applyto":"name","regularexpressions":false,"casesensitive":false,"charlist":"","charexceptions":"","location":"anywhere"}
start=1;count=1;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"remove", R"~({"removetype":"pattern","start":"3","location":"start","charlist":"q"})~", R"~(start:"5";backwards:"1";applyto:"extension";regularexpressions:"1";removetype:"numbers";)~",
     R"~({"methodname":"remove","active":true,"removetype":"pattern","start":"5","count":"1","pattern":"","backwards":true,"applyto":"extension","regularexpressions":true,"casesensitive":false,"charlist":"q","charexceptions":"","location":"start"}
start=5;count=1;backwards=1;applyto=extension;regularexpressions=1;)~"},
    {"remove", R"~({"applyto":"bad","location":"start"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"remove", nullptr, R"~(start:"3";applyto:"bad";)~",
     R"~(error: ApplyTo not recognized (bad))~"},
    {"removepattern", R"~({})~", nullptr,
     R"~({"methodname":"removepattern","active":true,"pattern":"","casesensitive":false,"regularexpressions":false,"applyto":"name"}
pattern=;casesensitive=0;regularexpressions=0;applyto=name;)~"},
    {"removepattern", nullptr, R"~()~",
     R"~({"methodname":"removepattern","active":true,"pattern":"","casesensitive":false,"regularexpressions":false,"applyto":"name"}
pattern=;casesensitive=0;regularexpressions=0;applyto=name;)~"},
    {"removepattern", R"~({"pattern":"a*","casesensitive":true,"regularexpressions":true,"applyto":"nameandextension"})~", nullptr,
     R"~({"methodname":"removepattern","active":true,"pattern":"a*","casesensitive":true,"regularexpressions":true,"applyto":"nameandextension"}
pattern=a*;casesensitive=1;regularexpressions=1;applyto=nameandextension;)~"},
    {"removepattern", nullptr, R"~(pattern:"p";casesensitive:"1";regularexpressions:"0";applyto:"extension";)~",
     R"~({"methodname":"removepattern","active":true,"pattern":"p","casesensitive":true,"regularexpressions":false,"applyto":"extension"}
pattern=p;casesensitive=1;regularexpressions=0;applyto=extension;)~"},
    {"removepattern", R"~({"applyto":"x"})~", nullptr,
     R"~(error: ApplyTo not recognized (x))~"},
    {"renumber", R"~({})~", nullptr,
     R"~({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":1,"numberdifference":1,"skip":1,"zeropad":"auto","numberlength":3,"applyto":"name","negativenumbers":false}
numberposition=1;change=absolute;newnumber=1;skip=1;zeropad=auto;numberlength=3;applyto=name;negativenumbers=0;)~"},
    {"renumber", nullptr, R"~()~",
     R"~({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":1,"numberdifference":1,"skip":1,"zeropad":"auto","numberlength":3,"applyto":"name","negativenumbers":false}
numberposition=1;change=absolute;newnumber=1;skip=1;zeropad=auto;numberlength=3;applyto=name;negativenumbers=0;)~"},
    {"renumber", R"~({"numberposition":2,"change":"RELATIVE","newnumber":4,"numberdifference":7,"skip":3,"zeropad":"manual","numberlength":5,"negativenumbers":true,"applyto":"extension"})~", nullptr,
     R"~({"methodname":"renumber","active":true,"numberposition":2,"change":"relative","newnumber":4,"numberdifference":7,"skip":3,"zeropad":"manual","numberlength":5,"applyto":"extension","negativenumbers":true}
numberposition=2;change=relative;newnumber=7;skip=3;zeropad=manual;numberlength=5;applyto=extension;negativenumbers=1;)~"},
    {"renumber", R"~({"change":"absolute","newnumber":4,"numberdifference":7,"zeropad":"no"})~", nullptr,
     R"~({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":4,"numberdifference":7,"skip":1,"zeropad":"no","numberlength":3,"applyto":"name","negativenumbers":false}
numberposition=1;change=absolute;newnumber=4;skip=1;zeropad=no;numberlength=3;applyto=name;negativenumbers=0;)~"},
    {"renumber", R"~({"change":"bogus","zeropad":"bogus","numberposition":"2","skip":2.5,"numberlength":3.5})~", nullptr,
     R"~({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":1,"numberdifference":1,"skip":1,"zeropad":"auto","numberlength":3,"applyto":"name","negativenumbers":false}
numberposition=1;change=absolute;newnumber=1;skip=1;zeropad=auto;numberlength=3;applyto=name;negativenumbers=0;)~"},
    {"renumber", nullptr, R"~(numberposition:"3";change:"relative";newnumber:"-5";skip:"2";zeropad:"Manual";numberlength:"4";applyto:"extension";negativenumbers:"1";)~",
     R"~({"methodname":"renumber","active":true,"numberposition":3,"change":"relative","newnumber":-5,"numberdifference":-5,"skip":2,"zeropad":"manual","numberlength":4,"applyto":"extension","negativenumbers":true}
numberposition=3;change=relative;newnumber=-5;skip=2;zeropad=manual;numberlength=4;applyto=extension;negativenumbers=1;)~"},
    {"renumber", R"~({"numberdifference":9,"newnumber":8})~", R"~(newnumber:"x";numberlength:"+6";)~",
     R"~({"methodname":"renumber","active":true,"numberposition":1,"change":"absolute","newnumber":1,"numberdifference":1,"skip":1,"zeropad":"auto","numberlength":6,"applyto":"name","negativenumbers":false}
numberposition=1;change=absolute;newnumber=1;skip=1;zeropad=auto;numberlength=6;applyto=name;negativenumbers=0;)~"},
    {"renumber", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"replace", R"~({})~", nullptr,
     R"~({"methodname":"replace","active":true,"replace":"","replacewith":"","casesensitive":false,"regularexpressions":false,"applyto":"name","occurrence":0}
replace=;replacewith=;casesensitive=0;regularexpressions=0;applyto=name;occurrence=0;)~"},
    {"replace", nullptr, R"~()~",
     R"~({"methodname":"replace","active":true,"replace":"","replacewith":"","casesensitive":false,"regularexpressions":false,"applyto":"name","occurrence":0}
replace=;replacewith=;casesensitive=0;regularexpressions=0;applyto=name;occurrence=0;)~"},
    {"replace", R"~({"replace":"a","replacewith":"b","casesensitive":true,"regularexpressions":true,"applyto":"extension","occurrence":-2})~", nullptr,
     R"~({"methodname":"replace","active":true,"replace":"a","replacewith":"b","casesensitive":true,"regularexpressions":true,"applyto":"extension","occurrence":-2}
replace=a;replacewith=b;casesensitive=1;regularexpressions=1;applyto=extension;occurrence=-2;)~"},
    {"replace", nullptr, R"~(replace:"a$?$34$:$";replacewith:"b";casesensitive:"1";regularexpressions:"1";applyto:"NAME";occurrence:"3";)~",
     R"~({"methodname":"replace","active":true,"replace":"a\"","replacewith":"b","casesensitive":true,"regularexpressions":true,"applyto":"name","occurrence":3}
replace=a";replacewith=b;casesensitive=1;regularexpressions=1;applyto=name;occurrence=3;)~"},
    {"replace", nullptr, R"~(occurrence:"3x";)~",
     R"~({"methodname":"replace","active":true,"replace":"","replacewith":"","casesensitive":false,"regularexpressions":false,"applyto":"name","occurrence":0}
replace=;replacewith=;casesensitive=0;regularexpressions=0;applyto=name;occurrence=0;)~"},
    {"replace", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"add", R"~({})~", nullptr,
     R"~({"methodname":"add","active":true,"position":"1","add":"","backwards":false,"applyto":"name","regularexpressions":false}
position=1;add=;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"add", nullptr, R"~()~",
     R"~({"methodname":"add","active":true,"position":"1","add":"","backwards":false,"applyto":"name","regularexpressions":false}
position=1;add=;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"add", R"~({"position":"","add":"x","backwards":true,"applyto":"extension","regularexpressions":true})~", nullptr,
     R"~({"methodname":"add","active":true,"position":"1","add":"x","backwards":true,"applyto":"extension","regularexpressions":true}
position=1;add=x;backwards=1;applyto=extension;regularexpressions=1;)~"},
    {"add", R"~({"position":"4"})~", nullptr,
     R"~({"methodname":"add","active":true,"position":"4","add":"","backwards":false,"applyto":"name","regularexpressions":false}
position=4;add=;backwards=0;applyto=name;regularexpressions=0;)~"},
    {"add", nullptr, R"~(position:"2";add:"y";backwards:"1";applyto:"extension";regularexpressions:"1";)~",
     R"~({"methodname":"add","active":true,"position":"2","add":"y","backwards":true,"applyto":"extension","regularexpressions":true}
position=2;add=y;backwards=1;applyto=extension;regularexpressions=1;)~"},
    {"add", R"~({"position":"","applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"list", R"~({})~", nullptr,
     R"~({"methodname":"list","active":true,"applyto":"name","newnames":""}
applyto=name;newnames=;)~"},
    {"list", nullptr, R"~()~",
     R"~({"methodname":"list","active":true,"applyto":"name","newnames":""}
applyto=name;newnames=;)~"},
    {"list", R"~({"applyto":"extension","newnames":"a\r\nb\r\n\r\nc"})~", nullptr,
     R"~({"methodname":"list","active":true,"applyto":"extension","newnames":"a\r\nb\r\n\r\nc\r\n"}
applyto=extension;newnames=a$?$13$:$$?$10$:$b$?$13$:$$?$10$:$$?$13$:$$?$10$:$c$?$13$:$$?$10$:$;)~"},
    {"list", R"~({"newnames":["a","b"]})~", nullptr,
     R"~({"methodname":"list","active":true,"applyto":"name","newnames":""}
applyto=name;newnames=;)~"},
    {"list", nullptr, R"~(applyto:"extension";newnames:"one$?$13$:$$?$10$:$two$?$10$:$three";)~",
     R"~({"methodname":"list","active":true,"applyto":"extension","newnames":"one\r\ntwo\r\nthree\r\n"}
applyto=extension;newnames=one$?$13$:$$?$10$:$two$?$13$:$$?$10$:$three$?$13$:$$?$10$:$;)~"},
    {"list", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"listreplace", R"~({})~", nullptr,
     R"~({"methodname":"listreplace","active":true,"replace":[],"replacewith":[],"casesensitive":false,"regularexpressions":false,"applyto":"name"}
replace=;replacewith=;casesensitive=0;regularexpressions=0;applyto=name;)~"},
    {"listreplace", nullptr, R"~()~",
     R"~({"methodname":"listreplace","active":true,"replace":[],"replacewith":[],"casesensitive":false,"regularexpressions":false,"applyto":"name"}
replace=;replacewith=;casesensitive=0;regularexpressions=0;applyto=name;)~"},
    {"listreplace", R"~({"replace":["a","b",3,true,null],"replacewith":["x"],"casesensitive":true,"regularexpressions":true,"applyto":"extension"})~", nullptr,
     R"~({"methodname":"listreplace","active":true,"replace":["a","b","3","true",""],"replacewith":["x"],"casesensitive":true,"regularexpressions":true,"applyto":"extension"}
replace=a$?$13$:$$?$10$:$b$?$13$:$$?$10$:$3$?$13$:$$?$10$:$true$?$13$:$$?$10$:$$?$13$:$$?$10$:$;replacewith=x$?$13$:$$?$10$:$;casesensitive=1;regularexpressions=1;applyto=extension;)~"},
    {"listreplace", R"~({"replace":"a"})~", nullptr,
     R"~(error: Invalid type cast)~"},
    {"listreplace", R"~({"replace":[],"replacewith":5})~", nullptr,
     R"~(error: Invalid type cast)~"},
    {"listreplace", nullptr, R"~(replace:"a$?$13$:$$?$10$:$b";replacewith:"x$?$10$:$y";casesensitive:"1";regularexpressions:"1";applyto:"extension";)~",
     R"~({"methodname":"listreplace","active":true,"replace":["a","b"],"replacewith":["x","y"],"casesensitive":true,"regularexpressions":true,"applyto":"extension"}
replace=a$?$13$:$$?$10$:$b$?$13$:$$?$10$:$;replacewith=x$?$13$:$$?$10$:$y$?$13$:$$?$10$:$;casesensitive=1;regularexpressions=1;applyto=extension;)~"},
    {"listreplace", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"swap", R"~({})~", nullptr,
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":1}
separator=;applyto=name;occurrence=1;)~"},
    {"swap", nullptr, R"~()~",
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":1}
separator=;applyto=name;occurrence=1;)~"},
    {"swap", R"~({"separator":"-","applyto":"extension","occurrence":3})~", nullptr,
     R"~({"methodname":"swap","active":true,"separator":"-","applyto":"extension","occurrence":3}
separator=-;applyto=extension;occurrence=3;)~"},
    {"swap", R"~({"occurrence":11})~", nullptr,
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":1}
separator=;applyto=name;occurrence=1;)~"},
    {"swap", R"~({"occurrence":10,"applyto":"NAME"})~", nullptr,
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":10}
separator=;applyto=name;occurrence=10;)~"},
    {"swap", nullptr, R"~(separator:" _ ";applyto:"extension";occurrence:" 4";)~",
     R"~({"methodname":"swap","active":true,"separator":" _ ","applyto":"extension","occurrence":1}
separator= _ ;applyto=extension;occurrence=1;)~"},
    {"swap", nullptr, R"~(occurrence:"$A";)~",
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":1}
separator=;applyto=name;occurrence=1;)~"},
    {"swap", nullptr, R"~(occurrence:"-3";)~",
     R"~({"methodname":"swap","active":true,"separator":"","applyto":"name","occurrence":1}
separator=;applyto=name;occurrence=1;)~"},
    {"swap", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"trim", R"~({})~", nullptr,
     R"~({"methodname":"trim","active":true,"characters":" .,_-","location":"start_and_end","applyto":"name","casesensitive":false,"inversematch":false}
characters= .,_-;applyto=name;casesensitive=0;)~"},
    {"trim", nullptr, R"~()~",
     R"~({"methodname":"trim","active":true,"characters":" .,_-","location":"start_and_end","applyto":"name","casesensitive":false,"inversematch":false}
characters= .,_-;applyto=name;casesensitive=0;)~"},
    {"trim", R"~({"characters":"xy","location":"END","applyto":"extension","casesensitive":true,"inversematch":true})~", nullptr,
     R"~({"methodname":"trim","active":true,"characters":"xy","location":"end","applyto":"extension","casesensitive":true,"inversematch":true}
characters=xy;applyto=extension;casesensitive=1;)~"},
    {"trim", R"~({"location":"start"})~", R"~(characters:"";applyto:"nameandextension";casesensitive:"1";)~",
     R"~({"methodname":"trim","active":true,"characters":" .,_-","location":"start","applyto":"nameandextension","casesensitive":true,"inversematch":false}
characters= .,_-;applyto=nameandextension;casesensitive=1;)~"},
    {"trim", R"~({"location":"bad","applyto":"bad"})~", nullptr,
     R"~(error: Location not recognized (bad))~"},
    {"trim", R"~({"location":"all","applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"timestamp", R"~({})~", nullptr,
     R"~(error: TimestanmpChnage not recognized ())~"},
    {"timestamp", nullptr, R"~()~",
     R"~(error: TimestanmpChnage not recognized ())~"},
    {"timestamp", R"~({"applyto":"created, Modified","change":"Absolute","year":2020,"month":5,"day":"6","hour":7.5,"minute":-1,"second":61,"pattern":"","metadatafield":"EXIF_Date"})~", nullptr,
     R"~({"methodname":"timestamp","active":true,"applyto":"created,modified","change":"absolute","year":2020,"month":5,"day":0,"hour":0,"minute":-1,"second":61,"pattern":"<Year>-<Month>-<Day>","metadatafield":"EXIF_Date"}
applyto=created,modified;change=absolute;year=2020;month=5;day=0;hour=0;minute=-1;second=61;pattern=<Year>-<Month>-<Day>;)~"},
    {"timestamp", R"~({"applyto":"accessed","change":"modified","year":2020,"pattern":"<Year>","metadatafield":"m"})~", nullptr,
     R"~({"methodname":"timestamp","active":true,"applyto":"accessed","change":"modified","pattern":"<Year>","metadatafield":"m"}
applyto=accessed;change=modified;pattern=<Year>;)~"},
    {"timestamp", nullptr, R"~(applyto:"modified,created";change:"relative";year:"1";month:"-2";day:" 3";hour:"$10";minute:"x";second:"5";pattern:"p";)~",
     R"~({"methodname":"timestamp","active":true,"applyto":"created,modified","change":"relative","year":1,"month":-2,"day":0,"hour":0,"minute":0,"second":5,"pattern":"p","metadatafield":""}
applyto=created,modified;change=relative;year=1;month=-2;day=0;hour=0;minute=0;second=5;pattern=p;)~"},
    {"timestamp", R"~({"metadatafield":"keep","change":"relative","day":4})~", R"~(applyto:"accessed";change:"image";year:"9";)~",
     R"~({"methodname":"timestamp","active":true,"applyto":"accessed","change":"image","pattern":"<Year>-<Month>-<Day>","metadatafield":"keep"}
applyto=accessed;change=image;pattern=<Year>-<Month>-<Day>;)~"},
    {"timestamp", R"~({"applyto":"bogus","change":"bogus"})~", nullptr,
     R"~(error: TimestanmpApplyTo not recognized (bogus))~"},
    {"timestamp", R"~({"applyto":"created","change":"bogus"})~", nullptr,
     R"~(error: TimestanmpChnage not recognized (bogus))~"},
    {"timestamp", nullptr, R"~(applyto:"created";change:"bogus";)~",
     R"~(error: TimestanmpChnage not recognized (bogus))~"},
    {"outputfolder", R"~({})~", nullptr,
     R"~({"methodname":"outputfolder","active":true,"outputfolder":""}
outputfolder=;)~"},
    {"outputfolder", nullptr, R"~()~",
     R"~({"methodname":"outputfolder","active":true,"outputfolder":""}
outputfolder=;)~"},
    {"outputfolder", R"~({"outputfolder":"/tmp/<Name>"})~", nullptr,
     R"~({"methodname":"outputfolder","active":true,"outputfolder":"/tmp/<Name>"}
outputfolder=/tmp/<Name>;)~"},
    {"outputfolder", R"~({"outputfolder":1})~", R"~(outputfolder:"out/x";)~",
     R"~({"methodname":"outputfolder","active":true,"outputfolder":"out/x"}
outputfolder=out/x;)~"},
    {"script", R"~({})~", nullptr,
     R"~({"methodname":"script","active":true,"script":"return item.newBasename;","prescript":"","applyto":"name"}
script=return item.newBasename;;prescript=;applyto=name;)~"},
    {"script", R"~({"script":"","prescript":"var a;\r\nvar b;","applyto":"NameAndExtension"})~", nullptr,
     R"~({"methodname":"script","active":true,"script":"return item.newBasename;","prescript":"var a;\r\nvar b;","applyto":"nameandextension"}
script=return item.newBasename;;prescript=var a;$?$13$:$$?$10$:$var b;;applyto=nameandextension;)~"},
    {"script", R"~({"script":"return 1;"})~", R"~(script:"return 2;$?$10$:$";applyto:"extension";)~",
     R"~({"methodname":"script","active":true,"script":"return 2;\n","prescript":"","applyto":"extension"}
script=return 2;$?$10$:$;prescript=;applyto=extension;)~"},
    {"script", R"~({"applyto":"bad"})~", nullptr,
     R"~(error: ApplyTo not recognized (bad))~"},
    {"newname", R"~({"description":"d","active":false,"condition":{"active":true,"pattern":"a"}})~", nullptr,
     R"~({"methodname":"newname","description":"d","active":false,"condition":{"pattern":"a","field":"name","match":"contains","notmatching":false,"active":true},"mask":"","tagpage":0,"applyto":"name"}
mask=;tagpage=0;applyto=name;)~"},
    {"newname", nullptr, R"~(methoddescription:"d";active:"0";mask:"m";)~",
     R"~({"methodname":"newname","description":"d","active":false,"mask":"m","tagpage":0,"applyto":"name"}
mask=m;tagpage=0;applyto=name;)~"},
};
// clang-format on

TEST(StoredSettings, BothFormsOfEveryKindByteForByte) {
    // Every row runs even after one fails, because EXPECT_EQ records a failure without leaving the
    // test. One run therefore reports all mismatching rows at once.
    for (const StoredCase& row : kStoredCases) {
        // Labels any failure inside this iteration with the kind and both inputs, printing "-" for
        // a null input. Rows of the same kind can then be told apart. The trace ends at the close
        // of each loop pass, so labels do not pile up across rows.
        SCOPED_TRACE(std::string(row.Kind) + " " + (row.JsonText ? row.JsonText : "-") + " " +
                     (row.LegacyText ? row.LegacyText : "-"));
        // Compares the std::string result with the const char* Expected by content. On a mismatch,
        // Google Test prints both texts under the trace above.
        EXPECT_EQ(StoredForms(row), row.Expected);
    }
}

} // namespace
} // namespace qorv
