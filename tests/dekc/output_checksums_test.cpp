// The compiler's output for every document of the module, as dekc wrote it into the build, held
// to stored checksums so that any change of the bytes is seen. Three parts of each generated
// source are hashed (SHA-256):
//   unit   the compiled unit's bytes
//   table  the binding table's rows, with comments, field labels and spacing taken out
//   code   the native bodies and thunks, with comment lines and blank lines taken out
// Labels and comments are for readers and may change freely; everything else may not. After an
// intended change, ZE_PRINT_CHECKSUMS=1 prints the table to paste below.
#include "ze/zfile.h"
#include "builtdocuments.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One stored row of expected digests for a document. The test derives the same three texts from
// the generated source with unitBytes(), tableRows() and nativeCode(), hashes each with sha256()
// and compares it with the field of that name. The rows are filled by position and every field is
// a const char *, so a swapped order still compiles. The order here, in kChecksums and in the
// printed line the test builds has to stay the same.
struct Checksums {
    // Lookup key, compared with the name of a built document. It has to be unique in the table: a
    // second row with the same name would replace the first in the test's map.
    const char *document;
    // Lower-case hex as sha256() writes it, 64 characters for the 32 bytes. The comparison is by
    // exact text, so upper-case digits would not match.
    const char *unit;
    // Equal values in several rows are no pasting mistake. HorizontalHeaderView and
    // VerticalHeaderView share this digest because their rows reduce to the same text, while their
    // unit and code digests differ.
    const char *table;
    // Covers the text of the bodies only, so it can change while the unit stays the same, and the
    // other way round. Frame, Pane and ToolBar agree here and in the table but have three
    // different unit digests.
    const char *code;
};

// clang-format off
const Checksums kChecksums[] = {
    {"AbstractButton", "3005d61e4e846554401fdc1a7afdcd2724dce9625c3f08e55b988257f03d10b5",
     "6948e840f54f8e116982af3fd31a7d656a630150ea002c7930b0ce28a9282227",
     "1dfcfd5cda33b0be9d58f646100b4f8963b18be4c8a25c7748e91969b507b9e7"},
    {"Action", "6e4f068186cf9506cf5fdee471b4d8389a4f33b8283add08068c158172a0a235",
     "6af319e11c463145e46f00b38d6d948d6390db67e491c183a90c865ae216a424",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"ActionGroup", "cec3270158c637d6827691c14a43bddab1ad669c462b1c936d19ddf4fafab69d",
     "6af319e11c463145e46f00b38d6d948d6390db67e491c183a90c865ae216a424",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"ApplicationWindow", "6fefa8073ecb279b30863ac3cd56a4982240bb3acb6357e1896da0e0ee4272d4",
     "271b27b6fa0e38e43f858910dd9f25c8d5de568df35ac88254e5db993dc3cbe7",
     "b9374963d218bfde4b83ab08adb4b74739885d1d72d0f7caaff38ec030d81c15"},
    {"BusyIndicator", "967b4cf184c3e878d992deba14004a3eea56044f5fb2c1a1448f731ccfa56d66",
     "6948e840f54f8e116982af3fd31a7d656a630150ea002c7930b0ce28a9282227",
     "1dfcfd5cda33b0be9d58f646100b4f8963b18be4c8a25c7748e91969b507b9e7"},
    {"Button", "f52976eb7de44a73198892e8f6de4ee933e0640e9e1f94462d727cc709616ea3",
     "3e0fc13354f385afaa88802108c32cf344deacbfa554ece9b2dc15bce69e9458",
     "39567b8ae053202ffd0ea33f986c3dbef7a3435a5c6621ee8df5e8cc631f21c4"},
    {"ButtonGroup", "23f03c49cafa3458020422ea1368d59b837f2ea91ed1e1f359a72651ce963425",
     "6af319e11c463145e46f00b38d6d948d6390db67e491c183a90c865ae216a424",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Calendar", "e2d8f471bc94dd1bd9b9e6b50aaf60d8f80a254f387c87976486d3536df216cc",
     "6af319e11c463145e46f00b38d6d948d6390db67e491c183a90c865ae216a424",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"CalendarModel", "30117a2a50949081f34887d5b57d6a2015339fc29df55246fc5cf807e600b0f9",
     "6af319e11c463145e46f00b38d6d948d6390db67e491c183a90c865ae216a424",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"CheckBox", "0810973c0db4b0c4b070e2321e9282cd179edb27873229fe4744a4a3aae5e3f4",
     "60e9549f317d2d4d1e1c12313f7f6f5c06c03d035bc260e3d829255007573c7f",
     "1dac81b3098fd96090b148978de5256dced833f519d5ff2bfc2a8f9ce6ee073c"},
    {"CheckDelegate", "230390544fe2a59094b1844846b5d34682872d666f57e3c9ec13fef7d3f2cd76",
     "06fb841d2f64e08d6a2b7eec0b87a0342958d9c912750e1737080942706931c6",
     "38eab46a8821d5ba36842bfc5a48e34bbac2e53e844e02c772ce1b08672c77e1"},
    {"ComboBox", "fafb4d8272b080e36035c22d6cbd47b4cf5c730c7aa33ff1c2fd5109b4fbae94",
     "3fd4ba701b5301d190d47f5f4a0214cb5cfcc64fbe009bb83e29f1a47471c5c8",
     "cc513fbb3cf36cda4f0321d9af64e3205e42413b7f29177a560420ab07dec75c"},
    {"Container", "fce841a9fb2ab32f9ae933edf747c48c754b72868cf4d81af9fccc86394c5196",
     "6948e840f54f8e116982af3fd31a7d656a630150ea002c7930b0ce28a9282227",
     "1dfcfd5cda33b0be9d58f646100b4f8963b18be4c8a25c7748e91969b507b9e7"},
    {"Control", "eee89a8a09674add6df9601c0ca7c85141e546d1880c04b3ebd9991823e844f6",
     "6948e840f54f8e116982af3fd31a7d656a630150ea002c7930b0ce28a9282227",
     "1dfcfd5cda33b0be9d58f646100b4f8963b18be4c8a25c7748e91969b507b9e7"},
    {"DayOfWeekRow", "00c87092680f61eb21c3bef38a7e03a55c0a99477c6460ce28ddd291f0038f41",
     "a855465e3ddbf9043ea21395b816c5657408b03ad99c04b541a512ff5dcfb9fd",
     "1b238ef103e8bd8b0364500981031269c44e62632951b7ab514c41eebcb153d0"},
    {"DelayButton", "b261523939dcd9508a7240bd6313bc5d9b9f1d3e93d104bee57ebf30915a35e9",
     "ccb575456704b8deb449cd72eac185f866d2c132536c52129e44eadae0f2323b",
     "3517a2b7120d563046d117d79cbd0c891ba9286b1e4b4f65caace7199f67325d"},
    {"Dial", "f790b74bb480da713c16c835a79cf2a63179eeebfe05acfa9012c00ed0deb353",
     "72f3ae723e7cf3daadeb17eac1b70866f907e7f13715ed2b4d614fe705a3566b",
     "a75c2a394b99397585cf10c9dca184f54416fe9a774f6e739fff3095dc25146f"},
    {"Dialog", "f08179ba291ec6bf9c67488cbc135901e84e325bba92a5cef8e5da3684df4254",
     "5743b96c908366d98b3672fa7fd503e22b7cac7ee26f04a3c4a5e523c1cad7c2",
     "2f683d8ff56ec416be05ecf6fb2ac175707bba0f1efe253a691611ebe6fd5a26"},
    {"DialogButtonBox", "f54e4bdc54403420fcc0bb7ce936f442a49f869b29cc1b1d58c04edc5eb68850",
     "6dfc29c20c3242ddbe33b8012903ebcdb6aa2d87bc0dbc8d6bf7a3b905a01a65",
     "b9277a14553918c02488d119aac16a937d012cb422f09d14ddcfacdeb339ca5a"},
    {"Drawer", "14fa3e1ea6d45d0c995e93d31440c6d0a767dc19c6b84de5efb0a2450f968ef4",
     "6f2ac5281747dc9fc204a254acb2f2dfd3ab89e88d902ebc6b44dda71f8446b9",
     "78f294de18557360ff20a9fdf259a17cef8fb99678646e0325edcf1fd8a34b9f"},
    {"Frame", "b19a5beca9e2bf2648c662b51d1f05b0c828cd9283256605eef728f2b114fb8a",
     "e24055233ddd0f02dda4ac0326e38666e3c0bebb910aed68b62ed9bd0cfd70f0",
     "93db0550e867ed417114acc9b4308c730305bbcca4a26e637a2d9b259a762327"},
    {"GroupBox", "7361eb3b83477a9c32129a34816958560949cd72c4ffa0188c1269ab7b1106e2",
     "e5f5e56cc18dea88c6414eb54e4023b3f60ee6f5e5c34c09cbfbe66609a7b287",
     "7e90e8c20d169a970902a1b03dbed46d93f026202052efef334aea999a57ca85"},
    {"HorizontalHeaderView", "c2e6d864241f0556ffaa8fe3fbb6690a593ef0816c53d523f124d15992333a71",
     "c17be72e58db39e851ee835948ddcf08a3a8223c8b506243121fe9cf97b699bf",
     "a8e1739fdce710c80f837e89981e217da17bcd5e891f153542d6e34b1b36dbfc"},
    {"ItemDelegate", "f3d8b8b7e778ad71e5acaf761bdc73a404a9a1dac9ce26c76d23b2a60d4a343e",
     "3c571fcae9c33017b2faa43042ab51cd6ea0c16fc1ed4c8c46d1674f3a911377",
     "d4c9cc87f3c7ee42c1ef1c58984e04d0bed81dbb5220293975d5dfe3fc8aa1e6"},
    {"Label", "39b9f45ea8b68ae66bb1e109514f349bb23b695bf89d709e7b8601d7121a9951",
     "cf384ee22a92ea1837dcc258910feb84b79416e2b2dbc812fe35a3a23148703f",
     "0d99701483106e78e47ee8627403b87b10659a014713eaa3b62571881dd6f190"},
    {"Menu", "011d8addc71ef4b72979d6df350a14f0c5faa053527193a3d3e6153046c8d9ea",
     "d723b1fa649e2ce36fc6c276c33d6ded1907a24e9d8e9c980797229b28730b7c",
     "522233c7532c0d6eb29410c7934a29c277024de675258cd6d872d983a82d37f4"},
    {"MenuBar", "e0a343979d8463237b7c96d9bb24807d2c8278d461b5a4311812608543a9863d",
     "6bb546536e3156bac9b289c0bd3eb454664749c0eecb19bf0731ff47b1e96c6c",
     "37ca546fb13a7afa63f2efa486e37ef2f73e2b0c40523f14df39bb8cbc294bb4"},
    {"MenuBarItem", "1653026e987d4aaa0c6c58800fbf41d3ee434da7eb214ba70493b6d356faa128",
     "2f9d5603bc8d09e7ba10142685d8d6c37ad8afb62bd2d432f9bcd9db49368a96",
     "cb89e0037446fd1f3417dbc36d7c5a2bb984a5d6f506ff45b7502801c43b7304"},
    {"MenuItem", "6a28725bc618244aba728e28fcbca095a46a2fb147ef3b24671ac70fb4443bb5",
     "292135310fd124bc50703f102d485d62752892c937d84b613cb690fc636b0b05",
     "3cd32d9e38fd735c7e7d6b0870b46aa01ef4b5b9503619762340787508cdd671"},
    {"MenuSeparator", "634016f20b8680a5e4f9ca7a0d5131a983cc4d1095f060df440c62b36d53d0bb",
     "7f90835e70889a479c6dfe14e8b78641312d582d273117f421cd24b242596184",
     "c55b49b0f3a6cdfa72c82dcd8f3ce13fe22f28b0aa84aac028ee7601210d7e36"},
    {"MonthGrid", "e8d446d96fd13b12131a16ab7567f0593e276ead94c69b056714e0a92f0b77d1",
     "81fef71ed23ee68ca466985cbe602a5e7f8c7e8c52e4fc3a47afa76dbfae24b3",
     "e55d799c75d351297a3509c14811b1855549dcae2d425a789a0449db353dba07"},
    {"Page", "1c9b09c87488e9f2ee892c40593cdaf00965cc4f3571f34dffcbb11eec5ebada",
     "e24055233ddd0f02dda4ac0326e38666e3c0bebb910aed68b62ed9bd0cfd70f0",
     "1961b97a9f6a06ef4d25945bfc2ad55a4cb7f223d9e68e35199a659c76527d78"},
    {"PageIndicator", "363892674431c51547f66984e45c6741ec56d15a8fad9b2af670598d0b9816b1",
     "71c5a296b542dea5c7ae0cc2c8637960b2c632ab47e7cf5f9614d2cc20ad9827",
     "c1d92b18ff952eab4638470aafa457cb4ee6fd558821db0c3377ee5c18a7a097"},
    {"Pane", "324724e3c51e8b976f6118f3ef0c9cc504345a760d94bad31e561cfa2a61c16e",
     "e24055233ddd0f02dda4ac0326e38666e3c0bebb910aed68b62ed9bd0cfd70f0",
     "93db0550e867ed417114acc9b4308c730305bbcca4a26e637a2d9b259a762327"},
    {"Popup", "8b093982a6285bf71b8aee1998cfa4a6fd8336c5aee27c2912a9fc85ad09e7f8",
     "6cac8b2c088a1f37b4182ccfe34499f76926416cece0ed6b6bff777368318a51",
     "ee436b91e7832c0dd174dedc886c7c86a04e840a26a58ca4e78555fe5514bbb9"},
    {"ProgressBar", "27c5ba02f7c903be0a2e115dd886e82aac84a2e38d29de15dafa9ea8dfd74a8a",
     "68377c423cce084f2b3a25e822c4ef85745aa55672bad83135a72cf4641fd402",
     "43a0a463ec030fd76aa3878deaa68ad2129ebaea93181a67f799325a09fcebf3"},
    {"RadioButton", "471c7f256d33be0fe8a00da3d61e49562c88d1a3e3c153729b151d77b57db0d9",
     "b860242c2e8d9dd7f800a8da33012e34ace0dfbd03bf3414484e109f9fad3372",
     "5ec60da07a5db3e9e301ab3fbac522f138253ab15cc24398c9da5a063aa28685"},
    {"RadioDelegate", "431dd631995f4f2612377977e6d86cdd1caffaddf2d7991f7f03a7532b2251cc",
     "e2e34916d00bbcdd938a8f266d7befe36ab348de545d9b1e58f05205c0d297ff",
     "86a8cd9ff322360714ae4ac54fd57d96c890f3067238375468abf13428dd9da1"},
    {"RangeSlider", "58d1a691e562c613b4b815b2a38c3eae9566916d533d92699634a7bcbe38b6be",
     "89983c5bd7c5afc8701fca340663e9ba39e8b629cf2e5717c1df6d5183c49320",
     "85170517464e39b39d201ff9aceb3493a8eac5b0bd8ef3fb1940b805b3201926"},
    {"RoundButton", "6af7027b73610f19e2f8f59f09f5b71d1e5cc4840add95a877525c053911e381",
     "758325a756597c93ada4db4cbb1a8a48bfff5b0d0a15f39680eb43e668635cc0",
     "691608c8c44852b24738ac8929f122813c9ca92433b2b868bcd7a71e35e193fd"},
    {"ScrollBar", "8375a7009a38632d34a5511e1ec45be2c210594857421a365b87536d3ab0a535",
     "771e2062a3a2b3ebf478ef10d548380dc7990082c31ca5cc2318f3dbdf21627d",
     "d90ba0671228eec51a53d1598c9e8bf8ea24889dbb71c003f36131ca6de5de47"},
    {"ScrollIndicator", "5ff1911e3b1bc0ab5a0fb5a97fa7d5f75144f86294f915060ae621767d482f77",
     "092943c2afad4fcfe1aa3e5978c60183facfd652266218815d14761446cb54e1",
     "92e661754e2b4a69cb717d0deeb9cdca63c9bfe318f90d4f8ee3fdcafb386f45"},
    {"ScrollView", "3428b8c1878b193105f41a422cdf8e3a5cd815f2c192dcbe30cae24cef5feae5",
     "bb2e2fca5042af9b2cb0dd3d1e8f787f29ce0138a43dc1b95daf1a046c85384f",
     "af20da62743eb226d1e64d1957c00e2554b765d765ac9baa1cead09f4ee32970"},
    {"SelectionRectangle", "dc90a81d2b66f93d3bf022da1f0d12f1ecd36969ac8024184f11c201b484cf4f",
     "ed2862d2c8d021b0c34151b0d39292666fe52dcbc431eb7db55f282e4a4f7a57",
     "b902fefeec66f422b9875685c0ab019bed3db7c55c311e821d74bfa912940ac1"},
    {"Slider", "157aa1bf812b87a3ad280a6397ce4f6601d26e9410fcc0ac08c2570dd81600bd",
     "eccba39631230925f42a402dfa4814af471f990518779837ea429da2a447c482",
     "029a86289fa5de03a0ad4c544d815e2d8f893ee43236c36dd1ffee2c5ea12649"},
    {"SpinBox", "8d149f8e54b84e2df804e9fbda38ae3dcc7c1c98146d2b63214906d16e3f107e",
     "a56d4b6f6ab753a7fa673410381098894b5db49948e5c9f01a6402e9f1f7b0c0",
     "d3649530ff629f44b21e0e7d9d224f24a327949ac42dd8bf551832b499767aee"},
    {"SplitView", "d36a17fcc0ed2656a08e93cd0cd831b794a64cb41860103fc04d74120bd2023b",
     "6948e840f54f8e116982af3fd31a7d656a630150ea002c7930b0ce28a9282227",
     "1dfcfd5cda33b0be9d58f646100b4f8963b18be4c8a25c7748e91969b507b9e7"},
    {"StackView", "6fe7dba62939f377bdd7661e6c0fc48cfb687e8e15c60c4a3ee51e5cf27f801f",
     "78582556422add476e8d4ce6858b16a78473049743ac180a85c53a91f2813380",
     "0892c021375bef471bff3bfc1e623d8ede45e49bee35664101232310040a6098"},
    {"SwipeDelegate", "8092184015d95432db6023e94be3c873207b1e31f9a846a0d58a64ffd8f1d4a5",
     "b98abfd174451a3779b302b9bc253eee628bdbce8b89a593852a505e95b2c126",
     "292fe1a216954ee30137395b7e60918c216d86a83c4bac0d38ba845579d06ce9"},
    {"SwipeView", "a13621f39958d1fc334d2d7f87e2bdd828a5381d9bf5027c9f2836efe4036f0c",
     "62f361dbc43f68419b4005e15005321dacf4b024da502f467546970982482bde",
     "8c833ff3763840ab3d18783ae52a4f66a5e3c95e5e1276b00983ffd539a6e3a8"},
    {"Switch", "9bb22da5c2f89912ef45160c7c92f894c9f56b58ed7903d020722dba4382b6c4",
     "94f00d6e75c39a80396bbf73a5801441200d0a7888f2e9145fc640433477e724",
     "773b2af374b5b30b4ea99e80bbd465b5a6415de343a1ee5d0f210a2c283ccb2e"},
    {"SwitchDelegate", "1639f95280f62c7d04ddf2c71089be6463a6582f3a55fc713b379f5e469ad0b8",
     "323cee658a54b3259060e224546b99abf7e8ee5861cdbc4b76d40adcabcb1fc8",
     "d8da1d2e50b2b60d7bf53200665833e07e8d516d301e92251d29835274328508"},
    {"TabBar", "f4f42ff4e8f956c029846efee1a24739580d8973741b7b4c9173e8dbcb407576",
     "06a044894dc35964e3ba230e40fcaa6e3f4caab5e2c948f822f3577b8f841ab1",
     "7d3eef932a01425ea55267f05589fde221cd086826cf935f9b46d9a257556aa1"},
    {"TabButton", "145f2929cce2e5b3078b2c53ca86a382bc947bbe3b1a97e0623b5136740230db",
     "2b80a1086cc626aa59126714675ac0ad0f95ba52adf33bc23328eca9ea4d7dea",
     "663e50e59a48481988c28e2aa4dbb6d2491276a39a73977392e56fedac025e24"},
    {"TextArea", "cec720e53c4eea56c6fb759cdce295ccd602b3353baa95efb3d56b31ce227fa7",
     "2e4780167aaf309ba4a56cbe30b0d6c90c70914e6dd5192ccaa162f5c97e50f8",
     "3fbd3446e51b6b5925910fba8de7fbb7d4d9b9719de8382f21cbda247be3cde1"},
    {"TextField", "1558bb26e0ed5de0ddd80f56988d75d1e3483af879452c74a29c0012166cfc8e",
     "cbed4ac1687e1699a675e95d77a8d5b09bd5ff845f4b042785c0edad955238d1",
     "debbe670ab1bfed1ae58a773fec7c3212b5db9d71ab965bca33c2fbfdae478a1"},
    {"ToolBar", "6a23a28958c55d04ec0ea6160cbf1b35f602f7224167c0eebe69e71e58ee6b4a",
     "e24055233ddd0f02dda4ac0326e38666e3c0bebb910aed68b62ed9bd0cfd70f0",
     "93db0550e867ed417114acc9b4308c730305bbcca4a26e637a2d9b259a762327"},
    {"ToolButton", "9bff634ab5af75ac114e963e9bfd02bd4695e2921fc1c6b894cc2c51f894e91b",
     "58cb6480fcf90acb75ee4e2da6f76f3ee2f79044a861f090ffd9e02f503b59ed",
     "110606e4135637fc2020cafe6d3e6e71c9d454335965b13ea3308dcf99944568"},
    {"ToolSeparator", "09ce58e4ac2ee2f535f7a62b60d660a925422823401c4ba4fa66c6ebc075d6ba",
     "1daaef17d22effb35548445b814e1ffd5a21dd9be802913b24a9cad988eb03e5",
     "7c0678e38ab363d0b1c23dfae0775ff4a824b128f802020f3abca930429f9762"},
    {"ToolTip", "70b4b86c77a0c79c57077a4c4ba4f1697dd36b57e037428848cd0fed4029a0cf",
     "2c1ec2b24afec7d6c4f755091a62fa97aac921b85d67ff871626be29f39028ca",
     "b3b59661826f320e1d5e740b6172dfa67dba2802320f018ab124449dc8361028"},
    {"TreeViewDelegate", "7948a49b87802974a2e309c1167a8f64beed716bd9d1766592da696e53abcaaa",
     "83f54ab0845da6095473d2af5f0017b7e88968d7ee4772bea06a7679d7876045",
     "8f8a45b3ff9edc83300fecad5c928ca41844ad2e4dcc2ffa0399ea8b2fc57116"},
    {"Tumbler", "7e672a810590ad1bf87e65c45020c003def297e850af793655b78a0df705b228",
     "610a20881a61fba55717f48c1a2427afcbac5b65535eee0ecacf1ac162028d56",
     "b01e32aec8f88dea23241b66a6282b3c87be9397e9e59580e842d64a4b1b3091"},
    {"VerticalHeaderView", "6fc5120e813953567c49a01a216c5836505cd370a90e1a553817a253c014bfa1",
     "c17be72e58db39e851ee835948ddcf08a3a8223c8b506243121fe9cf97b699bf",
     "d54772661d564a3a8cf770a62f701beaca2a94b6f8f5bd0e3b8cfe0c52df24f4"},
    {"WeekNumberColumn", "898550a1cee620faf42a05c655bcce4a102f3ceb3eb1afcadc3233e18e145fe2",
     "a855465e3ddbf9043ea21395b816c5657408b03ad99c04b541a512ff5dcfb9fd",
     "53bccdfab8a6f999b0ced06df4607458095079dc9616e1a60c302243b6ce93fb"},
};
// clang-format on

using builtdocs::readFile;

// Hashes the bytes in one pass and writes the digest as lower-case hex. A failure in any OpenSSL
// step gives the text "no digest", which cannot equal a stored 64-character value, so the
// comparison fails instead of passing by accident.
std::string sha256(const std::string &bytes) {
    // The context is released through EVP_MD_CTX_free on every return, the failure path included.
    // Allocation may give null, which is why the condition below tests ctx before any call uses
    // it.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Sized for the largest digest OpenSSL can produce. EVP_DigestFinal_ex reports through size
    // how many bytes it really wrote, and only those may be read afterwards.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        return "no digest";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        // High half first, so the text reads in the usual order: byte 0x3a gives hex[3] and then
        // hex[10], which is "3a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The text between `start` (exclusive) and the next line that is exactly `end`.
std::string section(const std::string &text, const std::string &start, const std::string &end) {
    // Finds the first occurrence of start. An absent start and an absent end both give an empty
    // string, so a caller cannot tell them from an empty section; the checksum test refuses empty
    // rows for that reason.
    size_t begin = text.find(start);
    if (begin == std::string::npos) return {};
    begin += start.size();
    // The newlines on both sides make the match a whole line. With "};" as the end, a table row
    // that closes with "}," or has "}" in its middle does not stop the search. The newline before
    // the end line is left out of the result.
    size_t stop = text.find("\n" + end + "\n", begin);
    return stop == std::string::npos ? std::string() : text.substr(begin, stop - begin);
}

// The unit array's bytes.
std::string unitBytes(const std::string &cpp) {
    // The qualifier selects the shared helper; this function has the same name and only changes
    // the result type to what sha256() takes.
    std::vector<uint8_t> bytes = builtdocs::unitBytes(cpp);
    // Built from an iterator pair, so the length comes from the range and a zero byte inside the
    // unit does not cut the string short.
    return std::string(bytes.begin(), bytes.end());
}

// Removes comment text but leaves the newline that ends a line comment, so code on the next line
// is not joined to the line before. Spaces in front of a removed comment stay as well; the callers
// decide what to do with the remaining blanks.
std::string withoutComments(const std::string &text) {
    static const std::regex block(R"(/\*[^*]*\*+([^/*][^*]*\*+)*/)"), line("//[^\n]*");
    return std::regex_replace(std::regex_replace(text, block, ""), line, "");
}

// The rows of the binding table: what each holds, not how it is written.
std::string tableRows(const std::string &cpp) {
    // Comments have to go while the newlines are still there. Once the loop below has joined the
    // rows into one line, the first "//" would swallow all rows after it.
    std::string rows = withoutComments(section(cpp, "bindingTable[] = {", "};"));
    // Drops the designated-initializer labels with their equals sign. "{.functionIndex = 0,
    // .functionPtr = nullptr}, // width" ends up as "{0,nullptr}," after the spacing is gone too.
    // The values keep their order, so reordering them still changes the digest.
    rows = std::regex_replace(rows, std::regex(R"(\.[A-Za-z_][A-Za-z_0-9]*\s*=)"), "");
    std::string out;
    // All white space is dropped, line breaks included, so rewrapping a row has no effect. The
    // cast matters because std::isspace is undefined for negative values, which a plain char may
    // hold.
    for (char c : rows)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The native bodies and thunks: every line of code between the unit array and the table.
std::string nativeCode(const std::string &cpp) {
    // The search starts at the unit array so that an earlier "};" line, such as the end of some
    // other declaration, is not taken for the end of the array.
    size_t begin = cpp.find("unitData[");
    // Moves begin to the newline before the line that closes the array. If the array was not
    // found, begin keeps npos and the check below returns an empty string.
    begin = begin == std::string::npos ? begin : cpp.find("\n};\n", begin);
    // The full declaration is searched for, not just the table's name, so the code text ends right
    // before the table and holds none of its rows.
    size_t end = cpp.find("const ZDekPrivate::AOTBindingEntry bindingTable[]");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    // The 4 is the length of "\n};\n", which is skipped. With the closing at 500 and the table at
    // 900, the piece starts at 504 and is 396 long. The subtraction cannot wrap: the table's text
    // begins with "const", so it cannot start inside those four characters.
    std::istringstream in(withoutComments(cpp.substr(begin + 4, end - begin - 4)));
    std::string out;
    // Lines with nothing but spaces or tabs go, among them those that held only a comment. Kept
    // lines are taken as they are, so unlike in tableRows() a change of indentation, or of the
    // space before a trailing comment, changes the digest.
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t") != std::string::npos) out += line + "\n";
    return out;
}

// Runs over the documents that were built, not over the stored rows, so a new document is noticed
// by its missing row. Differences are reported with EXPECT and the loop goes on, which lets one
// run show every changed document; only a missing source, unit or table ends the test.
TEST(DekcOutputChecksums, EveryDocumentsUnitTableAndCodeAreUnchanged) {
    // Points into kChecksums, which lives as long as the program, so nothing is copied.
    std::map<std::string, const Checksums *> stored;
    for (const Checksums &c : kChecksums) stored[c.document] = &c;
    // Only the presence of the variable counts: ZE_PRINT_CHECKSUMS=0 prints the table too.
    const bool print = std::getenv("ZE_PRINT_CHECKSUMS") != nullptr;
    std::vector<builtdocs::Document> docs = builtdocs::builtDocuments();
    // Guards against a document list that comes back short or empty, where the loop would have
    // little or nothing to compare. Adding a document means changing this number along with the
    // table.
    EXPECT_EQ(docs.size(), 64u);
    std::string table;
    for (const builtdocs::Document &d : docs) {
        // Adds the document's name to each failure in this round; the messages below name only the
        // part that changed.
        SCOPED_TRACE(d.name);
        // A source that cannot be read becomes an empty string, which the next check reports under
        // the document's name.
        const std::string cpp =
            zReadFile(fs::path(ZE_TEST_BUILD_DIR) / "documents" / d.group / (d.name + ".cpp")).value_or("");
        ASSERT_FALSE(cpp.empty()) << "no generated source for " << d.name;
        const std::string unit = unitBytes(cpp), rows = tableRows(cpp), code = nativeCode(cpp);
        // An empty unit or table means the markers were not found or the output is broken, so
        // hashing it would be pointless. The code text has no such check, because a document whose
        // bindings all go to the interpreter may have no native bodies.
        ASSERT_FALSE(unit.empty());
        ASSERT_FALSE(rows.empty());
        const std::string u = sha256(unit), t = sha256(rows), n = sha256(code);
        // Written in the layout of kChecksums, ready to paste. It comes before the lookup so that
        // a document without a stored row still gets its line in the printed table.
        table += "    {\"" + d.name + "\", \"" + u + "\",\n     \"" + t + "\",\n     \"" + n + "\"},\n";
        auto it = stored.find(d.name);
        if (it == stored.end()) {
            ADD_FAILURE() << "no stored checksums for " << d.name;
            // Leaves this round before the comparisons, which would otherwise read through the end
            // iterator.
            continue;
        }
        // Three separate checks, so the report shows which parts moved. If only the last one
        // fails, the unit and the table are still the same bytes and values as before.
        EXPECT_EQ(u, it->second->unit) << "the unit's bytes changed";
        EXPECT_EQ(t, it->second->table) << "the binding table's rows changed";
        EXPECT_EQ(n, it->second->code) << "the native code changed";
    }
    // The loop has already shown that each document has a row, so a different size points to a
    // stored row whose document is gone. With 64 documents and 65 names stored, this is the only
    // check that fails.
    EXPECT_EQ(stored.size(), docs.size());
    // Reached only if no ASSERT ended the test early, so what is printed covers all documents.
    // Failed comparisons do not prevent it, which is the usual case after an intended change.
    if (print) std::cout << table;
}

} // namespace

namespace {

// Generated sources are read by people debugging them: each body says which binding it is and
// where it is written, each table row what its fields are and whose binding it runs, and each
// binding left to the interpreter why.
TEST(DekcOutputReadable, BodiesAndRowsSayWhichBindingTheyAre) {
    // Checks the labels and comments that the checksums leave out on purpose, so a change in
    // wording fails here and not there. The positions are line numbers in Button.dek, and moving a
    // binding in that document means changing them here.
    const std::string cpp = readFile(fs::path(ZE_TEST_BUILD_DIR) / "documents/buttons/Button.cpp");
    ASSERT_FALSE(cpp.empty());
    // Each text spans two lines, so the comment must stand directly above its body. The body's
    // number is left open, and renumbering the functions does not break these four.
    for (const char *label : {"// icon.color (Button.dek:19)\nbool body", "// contentItem.color (Button.dek:30)\nbool body",
                              "// background.color (Button.dek:38)\nbool body",
                              "// background.border.color (Button.dek:40)\nbool body"})
        EXPECT_NE(cpp.find(label), std::string::npos) << label;
    // Compares a whole row, spacing included. It ties the parts together: index 10 goes with
    // body10, and the trailing comment names the same binding and line as the contentItem.color
    // label above.
    EXPECT_NE(cpp.find("{.functionIndex = 10, .returnType = ZMetaType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZVariant>::"
                       "metaType), .argumentTypes = {nullptr, nullptr, 0}, .functionPtr = &ZeOstel::Aot::thunk<ZVariant, "
                       "&body10>}, // contentItem.color (Button.dek:30)"),
              std::string::npos);
    // The closing row has index 0, which the first real row can have as well, so the null
    // functionPtr is what sets it apart.
    EXPECT_NE(cpp.find("{.functionIndex = 0, .returnType = ZMetaType(&ostelVoidMetaType), .argumentTypes = {nullptr, "
                       "nullptr, 0}, .functionPtr = nullptr}, // the end of the table"),
              std::string::npos);
    const std::string week = readFile(fs::path(ZE_TEST_BUILD_DIR) / "documents/views/WeekNumberColumn.cpp");
    // The reason for leaving a binding to the interpreter stands only in a comment, which the
    // checksums strip, so this check is what notices if it disappears or loses the function
    // number, path or line.
    EXPECT_NE(week.find("// interpreted: function 3 delegate.font (WeekNumberColumn.dek:21): name 'control' cannot be typed"),
              std::string::npos);
}

} // namespace
