// The built-in guide in the six interface languages. Every locale has the same structure; the
// page title, two contents links, the step labels, "Reader View" and the settings titles stay English.

import { normalizeLocale, type UiLocale } from "../i18n/locale";

export const KEY_CONSOLE_HOST = "aistudio.google.com";
export const KEY_CONSOLE_ADDRESS = `https://${KEY_CONSOLE_HOST}/apikey`;

export const MANUAL_IMAGES: readonly string[] = Array.from({ length: 9 }, (_, i) => `/manual/get-api-key/${i + 1}.png`);

export interface ManualStep {
  title: string;
  text: string;
}

export interface ManualImageStep extends ManualStep {
  image: string;
}

export interface ManualGuide {
  helpLabel: string;
  title: string;
  introTitle: string;
  introText: string;
  tocApi: string;
  tocUsage: string;
  tocSettings: string;
  apiStepLabel: string;
  apiTitle: string;
  apiIntro: string;
  apiSteps: ManualImageStep[];
  usageStepLabel: string;
  usageTitle: string;
  usageSteps: ManualStep[];
  readerViewTitle: string;
  readerViewText: string;
  settingsStepLabel: string;
  settingsTitle: string;
  settingsIntro: string;
  settingsItems: ManualStep[];
}

const SETTINGS_TITLES = [
  "Interface Language",
  "Google Gemini API Key",
  "Source Language",
  "Target Language",
  "OCR Text Note",
  "Custom Extra Prompt",
  "Base System Prompt",
  "Rendering",
  "App Storage",
];

/** What differs between locales: the translated texts, in the order of the English guide. */
interface Translation {
  helpLabel: string;
  introTitle: string;
  introText: string;
  tocUsage: string;
  apiTitle: string;
  apiIntro: [string, string];
  apiSteps: [string, string][];
  usageTitle: string;
  usageSteps: [string, string][];
  readerViewText: string;
  settingsTitle: string;
  settingsIntro: string;
  settingsTexts: string[];
}

function guide(t: Translation): ManualGuide {
  return {
    helpLabel: t.helpLabel,
    title: "Manual",
    introTitle: t.introTitle,
    introText: t.introText,
    tocApi: "1. Gemini API Key",
    tocUsage: t.tocUsage,
    tocSettings: "3. Settings",
    apiStepLabel: "Step 1",
    apiTitle: t.apiTitle,
    apiIntro: `${t.apiIntro[0]}${KEY_CONSOLE_ADDRESS}${t.apiIntro[1]}`,
    apiSteps: t.apiSteps.map(([title, text], i) => ({ image: MANUAL_IMAGES[i], title, text })),
    usageStepLabel: "Step 2",
    usageTitle: t.usageTitle,
    usageSteps: t.usageSteps.map(([title, text]) => ({ title, text })),
    readerViewTitle: "Reader View",
    readerViewText: t.readerViewText,
    settingsStepLabel: "Step 3",
    settingsTitle: t.settingsTitle,
    settingsIntro: t.settingsIntro,
    settingsItems: SETTINGS_TITLES.map((title, i) => ({ title, text: t.settingsTexts[i] })),
  };
}

const H = KEY_CONSOLE_HOST;

const EN: Translation = {
  helpLabel: "Help",
  introTitle: "Getting started with Panelwright",
  introText:
    "This guide covers API key setup, translating from a URL or uploaded images, fixing translations with Vision AI, and the important app settings.",
  tocUsage: "2. Workflow",
  apiTitle: "Set up a Gemini API key",
  apiIntro: ["Open ", " and follow images 1 to 9. Then paste the key into the app Settings."],
  apiSteps: [
    ["Open Google AI Studio", `Go to ${H} and click the key icon near the lower-left area to open API keys.`],
    ["Create an API key", "On the API Keys page, click Create API key in the upper-right corner."],
    ["Name it and choose a project", "Use a clear key name, then select an existing project or create a new one."],
    ["Confirm key creation", "Check the key name and project, then click Create key."],
    ["Check the billing tier", "If Set up billing appears, the project may not have the quota you need yet. Open billing setup."],
    ["Add a billing account", "Choose an existing billing account or add a new billing account."],
    ["Submit billing details", "Review contact and payment details, then submit to enable billing."],
    ["Copy the API key", "Return to API Keys and click the copy icon for the key you want to use."],
    ["Paste the key in Settings", "Open Panelwright Settings and paste the key into Google Gemini API Key. The app auto-saves on blur."],
  ],
  usageTitle: "Workflow",
  usageSteps: [
    [
      "Use a URL or Upload Image",
      "Start by pasting a URL in the left panel, or click Upload File to choose local PNG/JPG/WebP images. PDF is not supported in the current version.",
    ],
    [
      "Prepare chapter details",
      "For Upload Image, select or type a manga title and chapter title, choose the image files, then click Upload. The app creates the chapter and opens Reader.",
    ],
    [
      "Press Start",
      "Press Start in AI BUILD-IN TRANSLATION. The app loads or reads images, runs OCR, translates, and renders each page. This can take time.",
    ],
    ["Read the result", "Use the arrow buttons or page strip to move through pages. Completed pages show the rendered translation immediately."],
    [
      "Repair Page",
      "If some text has no selectable box, run Repair Page first so the app can try to recover OCR bounding boxes for the current page.",
    ],
    [
      "Vision AI",
      "Click Vision Fix, drag over the bubble or area to fix, then click Apply. The app sends only that cropped area so AI can read context and render the page again.",
    ],
  ],
  readerViewText:
    "Fit height is best for quick full-page reading. Fit width is better for checking details. Use left/right arrows or the page strip to change pages.",
  settingsTitle: "Settings",
  settingsIntro: "Settings auto-save when you leave a field or change a value. No extra Save button is needed.",
  settingsTexts: [
    "Choose English, Thai, Simplified Chinese, Korean, Japanese, or Vietnamese for the UI. This app stores the value locally with localStorage.",
    "Paste the key copied from Google AI Studio so the app can call Gemini.",
    "Choose the language printed on the manga page. Pick it carefully so OCR and AI translation read the page correctly.",
    "Choose the translation output language, such as Thai or English.",
    "Add OCR hints, such as the scanlation language or common OCR mistakes.",
    "Add chapter-specific rules, character names, honorifics, or terms that should stay consistent.",
    "The main translation prompt. Usually you do not need to edit it because the default is short and backend guardrails still apply.",
    "Adjust font size, fit mode, cleanup, outline, and debug overlay for each manga style.",
    "The app keeps its settings and chapters in its own private app folder, so you never need to choose a folder.",
  ],
};

const TH: Translation = {
  helpLabel: "ช่วยเหลือ",
  introTitle: "เริ่มต้นใช้งาน Panelwright",
  introText: "คู่มือนี้อธิบายการตั้งค่า API key การแปลจาก URL หรือรูปที่อัปโหลด การแก้คำแปลด้วย Vision AI และการตั้งค่าสำคัญของแอป",
  tocUsage: "2. ขั้นตอนการใช้งาน",
  apiTitle: "ตั้งค่า Gemini API key",
  apiIntro: ["เปิด ", " แล้วทำตามรูปที่ 1 ถึง 9 จากนั้นวางคีย์ในหน้า Settings ของแอป"],
  apiSteps: [
    ["เปิด Google AI Studio", `ไปที่ ${H} แล้วคลิกไอคอนกุญแจบริเวณมุมล่างซ้ายเพื่อเปิดหน้า API keys`],
    ["สร้าง API key", "ในหน้า API Keys คลิก Create API key ที่มุมขวาบน"],
    ["ตั้งชื่อและเลือกโปรเจกต์", "ตั้งชื่อคีย์ให้เข้าใจง่าย แล้วเลือกโปรเจกต์ที่มีอยู่หรือสร้างโปรเจกต์ใหม่"],
    ["ยืนยันการสร้างคีย์", "ตรวจชื่อคีย์และโปรเจกต์ แล้วคลิก Create key"],
    ["ตรวจระดับการเรียกเก็บเงิน", "ถ้ามี Set up billing แสดงอยู่ โปรเจกต์อาจยังไม่มีโควตาที่ต้องใช้ ให้เปิดการตั้งค่าการเรียกเก็บเงิน"],
    ["เพิ่มบัญชีเรียกเก็บเงิน", "เลือกบัญชีเรียกเก็บเงินที่มีอยู่ หรือเพิ่มบัญชีใหม่"],
    ["ส่งข้อมูลการเรียกเก็บเงิน", "ตรวจข้อมูลติดต่อและการชำระเงิน แล้วกดส่งเพื่อเปิดใช้การเรียกเก็บเงิน"],
    ["คัดลอก API key", "กลับไปที่ API Keys แล้วคลิกไอคอนคัดลอกของคีย์ที่ต้องการใช้"],
    ["วางคีย์ใน Settings", "เปิด Settings ของ Panelwright แล้ววางคีย์ในช่อง Google Gemini API Key แอปจะบันทึกอัตโนมัติเมื่อออกจากช่อง"],
  ],
  usageTitle: "ขั้นตอนการใช้งาน",
  usageSteps: [
    ["ใช้ URL หรืออัปโหลดรูป", "เริ่มด้วยการวาง URL ในแผงด้านซ้าย หรือคลิก Upload File เพื่อเลือกรูป PNG/JPG/WebP ในเครื่อง เวอร์ชันนี้ยังไม่รองรับ PDF"],
    ["เตรียมข้อมูลตอน", "สำหรับการอัปโหลดรูป ให้เลือกหรือพิมพ์ชื่อมังงะและชื่อตอน เลือกไฟล์รูป แล้วคลิก Upload แอปจะสร้างตอนและเปิด Reader"],
    ["กด Start", "กด Start ใน AI BUILD-IN TRANSLATION แอปจะโหลดหรืออ่านรูป ทำ OCR แปล และเรนเดอร์ทีละหน้า อาจใช้เวลาสักครู่"],
    ["อ่านผลลัพธ์", "ใช้ปุ่มลูกศรหรือแถบหน้าเพื่อเปลี่ยนหน้า หน้าที่เสร็จแล้วจะแสดงคำแปลที่เรนเดอร์ทันที"],
    ["Repair Page", "ถ้าข้อความบางส่วนไม่มีกรอบให้เลือก ให้กด Repair Page ก่อน เพื่อให้แอปลองกู้กรอบ OCR ของหน้าปัจจุบัน"],
    ["Vision AI", "คลิก Vision Fix ลากครอบบอลลูนหรือบริเวณที่ต้องการแก้ แล้วคลิก Apply แอปจะส่งเฉพาะส่วนที่ครอบไป ให้ AI อ่านบริบทและเรนเดอร์หน้าใหม่"],
  ],
  readerViewText: "Fit height เหมาะกับการอ่านทั้งหน้าอย่างรวดเร็ว Fit width เหมาะกับการตรวจรายละเอียด ใช้ลูกศรซ้าย/ขวาหรือแถบหน้าเพื่อเปลี่ยนหน้า",
  settingsTitle: "ตั้งค่า",
  settingsIntro: "การตั้งค่าจะบันทึกอัตโนมัติเมื่อออกจากช่องหรือเปลี่ยนค่า ไม่ต้องกดปุ่ม Save",
  settingsTexts: [
    "เลือกภาษาของหน้าจอเป็นอังกฤษ ไทย จีนตัวย่อ เกาหลี ญี่ปุ่น หรือเวียดนาม แอปเก็บค่านี้ไว้ในเครื่องด้วย localStorage",
    "วางคีย์ที่คัดลอกจาก Google AI Studio เพื่อให้แอปเรียกใช้ Gemini ได้",
    "เลือกภาษาที่พิมพ์อยู่บนหน้ามังงะ เลือกให้ถูกเพื่อให้ OCR และ AI อ่านหน้าได้ถูกต้อง",
    "เลือกภาษาที่ต้องการแปลออกมา เช่น ไทยหรืออังกฤษ",
    "เพิ่มคำแนะนำสำหรับ OCR เช่น ภาษาของ scanlation หรือคำที่ OCR มักอ่านผิด",
    "เพิ่มกฎเฉพาะตอน ชื่อตัวละคร คำเรียกขาน หรือคำศัพท์ที่ต้องแปลให้คงที่",
    "prompt หลักของการแปล ปกติไม่ต้องแก้ เพราะค่าเริ่มต้นสั้นและระบบหลังบ้านยังมีข้อกำหนดกำกับอยู่",
    "ปรับขนาดตัวอักษร โหมดจัดข้อความ การลบข้อความเดิม เส้นขอบ และภาพ debug ให้เข้ากับแต่ละเรื่อง",
    "แอปเก็บการตั้งค่าและตอนต่าง ๆ ไว้ในโฟลเดอร์ส่วนตัวของแอปเอง จึงไม่ต้องเลือกโฟลเดอร์ใด ๆ",
  ],
};

const ZH: Translation = {
  helpLabel: "帮助",
  introTitle: "Panelwright 入门",
  introText: "本指南介绍 API 密钥设置、从网址或上传图片进行翻译、使用 Vision AI 修正译文，以及重要的应用设置。",
  tocUsage: "2. 使用流程",
  apiTitle: "设置 Gemini API 密钥",
  apiIntro: ["打开 ", "，按照图 1 到图 9 操作，然后将密钥粘贴到应用的设置中。"],
  apiSteps: [
    ["打开 Google AI Studio", `前往 ${H}，点击左下方附近的钥匙图标，打开 API 密钥页面。`],
    ["创建 API 密钥", "在 API Keys 页面，点击右上角的 Create API key。"],
    ["命名并选择项目", "填写清晰的密钥名称，然后选择现有项目或新建项目。"],
    ["确认创建密钥", "检查密钥名称和项目，然后点击 Create key。"],
    ["检查结算等级", "如果出现 Set up billing，说明该项目可能还没有所需的配额。请打开结算设置。"],
    ["添加结算账号", "选择现有的结算账号，或添加新的结算账号。"],
    ["提交结算信息", "核对联系信息和付款信息，然后提交以启用结算。"],
    ["复制 API 密钥", "返回 API Keys，点击要使用的密钥旁的复制图标。"],
    ["在设置中粘贴密钥", "打开 Panelwright 的设置，将密钥粘贴到 Google Gemini API Key 中。离开输入框时应用会自动保存。"],
  ],
  usageTitle: "使用流程",
  usageSteps: [
    ["使用网址或上传图片", "先在左侧面板粘贴网址，或点击 Upload File 选择本地 PNG/JPG/WebP 图片。当前版本不支持 PDF。"],
    ["准备章节信息", "上传图片时，选择或输入漫画标题和章节标题，选择图片文件，然后点击 Upload。应用会创建章节并打开阅读器。"],
    ["点击 Start", "在 AI BUILD-IN TRANSLATION 中点击 Start。应用会加载或读取图片、运行 OCR、翻译并逐页渲染，可能需要一些时间。"],
    ["查看结果", "使用箭头按钮或页面条切换页面。已完成的页面会立即显示渲染后的译文。"],
    ["Repair Page", "如果某些文字没有可选的框，请先运行 Repair Page，让应用尝试恢复当前页的 OCR 边框。"],
    ["Vision AI", "点击 Vision Fix，拖选要修正的气泡或区域，然后点击 Apply。应用只发送裁剪的区域，让 AI 理解上下文并重新渲染该页。"],
  ],
  readerViewText: "Fit height 适合快速阅读整页，Fit width 更适合查看细节。使用左右方向键或页面条切换页面。",
  settingsTitle: "Settings",
  settingsIntro: "离开输入框或更改数值时设置会自动保存，无需额外的保存按钮。",
  settingsTexts: [
    "为界面选择英语、泰语、简体中文、韩语、日语或越南语。应用使用 localStorage 在本地保存此值。",
    "粘贴从 Google AI Studio 复制的密钥，使应用可以调用 Gemini。",
    "选择漫画页面上印刷的语言。请仔细选择，以便 OCR 和 AI 翻译正确读取页面。",
    "选择翻译的输出语言，例如泰语或英语。",
    "添加 OCR 提示，例如汉化组使用的语言或常见的 OCR 错误。",
    "添加本章专用的规则、角色名、敬称或需要保持一致的术语。",
    "主要的翻译提示词。通常无需修改，因为默认内容很短，后端的约束仍然有效。",
    "根据每部漫画的风格调整字号、排版模式、清除方式、描边和调试叠加层。",
    "应用会把设置和章节保存在自己的专用文件夹中，因此无需选择任何文件夹。",
  ],
};

const KO: Translation = {
  helpLabel: "도움말",
  introTitle: "Panelwright 시작하기",
  introText: "이 안내서는 API 키 설정, URL 또는 업로드한 이미지 번역, Vision AI로 번역 수정하기, 그리고 중요한 앱 설정을 다룹니다.",
  tocUsage: "2. 사용 순서",
  apiTitle: "Gemini API 키 설정",
  apiIntro: ["", "을(를) 열고 이미지 1부터 9까지 따라 하세요. 그런 다음 앱 설정에 키를 붙여 넣으세요."],
  apiSteps: [
    ["Google AI Studio 열기", `${H}에 접속한 뒤 왼쪽 아래 근처의 열쇠 아이콘을 클릭해 API 키 페이지를 엽니다.`],
    ["API 키 만들기", "API Keys 페이지 오른쪽 위의 Create API key를 클릭합니다."],
    ["이름 지정 및 프로젝트 선택", "알아보기 쉬운 키 이름을 입력하고 기존 프로젝트를 선택하거나 새 프로젝트를 만듭니다."],
    ["키 생성 확인", "키 이름과 프로젝트를 확인한 뒤 Create key를 클릭합니다."],
    ["결제 등급 확인", "Set up billing이 보이면 프로젝트에 필요한 할당량이 아직 없을 수 있습니다. 결제 설정을 엽니다."],
    ["결제 계정 추가", "기존 결제 계정을 선택하거나 새 결제 계정을 추가합니다."],
    ["결제 정보 제출", "연락처와 결제 정보를 확인한 뒤 제출하여 결제를 활성화합니다."],
    ["API 키 복사", "API Keys로 돌아가 사용할 키의 복사 아이콘을 클릭합니다."],
    ["설정에 키 붙여 넣기", "Panelwright 설정을 열고 Google Gemini API Key에 키를 붙여 넣습니다. 입력란을 벗어나면 자동 저장됩니다."],
  ],
  usageTitle: "사용 순서",
  usageSteps: [
    ["URL 사용 또는 이미지 업로드", "왼쪽 패널에 URL을 붙여 넣거나 Upload File을 클릭해 로컬 PNG/JPG/WebP 이미지를 선택합니다. 현재 버전은 PDF를 지원하지 않습니다."],
    ["챕터 정보 준비", "이미지 업로드 시 만화 제목과 챕터 제목을 선택하거나 입력하고 이미지 파일을 고른 뒤 Upload를 클릭합니다. 앱이 챕터를 만들고 Reader를 엽니다."],
    ["Start 누르기", "AI BUILD-IN TRANSLATION에서 Start를 누릅니다. 앱이 이미지를 불러오고 OCR, 번역, 렌더링을 페이지마다 진행합니다. 시간이 걸릴 수 있습니다."],
    ["결과 읽기", "화살표 버튼이나 페이지 목록으로 페이지를 이동합니다. 완료된 페이지는 렌더링된 번역을 바로 보여 줍니다."],
    ["Repair Page", "선택할 수 있는 상자가 없는 텍스트가 있으면 먼저 Repair Page를 실행해 현재 페이지의 OCR 경계 상자를 복구해 보세요."],
    ["Vision AI", "Vision Fix를 클릭하고 고칠 말풍선이나 영역을 드래그한 뒤 Apply를 클릭합니다. 앱은 잘라 낸 영역만 보내 AI가 맥락을 읽고 페이지를 다시 렌더링하게 합니다."],
  ],
  readerViewText: "Fit height는 페이지 전체를 빠르게 읽을 때, Fit width는 세부 내용을 확인할 때 좋습니다. 좌우 화살표나 페이지 목록으로 페이지를 바꿉니다.",
  settingsTitle: "Settings",
  settingsIntro: "입력란을 벗어나거나 값을 바꾸면 설정이 자동 저장됩니다. 별도의 저장 버튼은 필요 없습니다.",
  settingsTexts: [
    "UI 언어로 영어, 태국어, 중국어 간체, 한국어, 일본어, 베트남어 중 하나를 고릅니다. 이 값은 localStorage에 로컬로 저장됩니다.",
    "Google AI Studio에서 복사한 키를 붙여 넣어 앱이 Gemini를 호출할 수 있게 합니다.",
    "만화 페이지에 인쇄된 언어를 고릅니다. OCR과 AI 번역이 페이지를 올바르게 읽도록 신중히 선택하세요.",
    "태국어나 영어처럼 번역 결과의 언어를 고릅니다.",
    "스캔본의 언어나 자주 나오는 OCR 오류 같은 OCR 힌트를 추가합니다.",
    "챕터별 규칙, 캐릭터 이름, 호칭, 일관되게 유지할 용어를 추가합니다.",
    "주요 번역 프롬프트입니다. 기본값이 짧고 백엔드 보호 규칙이 계속 적용되므로 보통은 수정할 필요가 없습니다.",
    "만화 스타일마다 글꼴 크기, 맞춤 모드, 지우기 방식, 외곽선, 디버그 오버레이를 조정합니다.",
    "앱은 설정과 챕터를 자체 전용 폴더에 저장하므로 폴더를 따로 고를 필요가 없습니다.",
  ],
};

const JA: Translation = {
  helpLabel: "ヘルプ",
  introTitle: "Panelwright をはじめる",
  introText: "このガイドでは、API キーの設定、URL やアップロードした画像からの翻訳、Vision AI による翻訳の修正、そして重要なアプリ設定を説明します。",
  tocUsage: "2. 使い方の流れ",
  apiTitle: "Gemini API キーを設定する",
  apiIntro: ["", " を開き、画像 1 から 9 の手順に従ってください。その後、キーをアプリの設定に貼り付けます。"],
  apiSteps: [
    ["Google AI Studio を開く", `${H} にアクセスし、左下付近の鍵アイコンをクリックして API キーを開きます。`],
    ["API キーを作成する", "API Keys ページで、右上の Create API key をクリックします。"],
    ["名前を付けてプロジェクトを選ぶ", "分かりやすいキー名を付け、既存のプロジェクトを選ぶか新しいプロジェクトを作成します。"],
    ["キーの作成を確認する", "キー名とプロジェクトを確認し、Create key をクリックします。"],
    ["課金ティアを確認する", "Set up billing が表示される場合、プロジェクトに必要な割り当てがまだない可能性があります。課金の設定を開きます。"],
    ["請求先アカウントを追加する", "既存の請求先アカウントを選ぶか、新しい請求先アカウントを追加します。"],
    ["請求情報を送信する", "連絡先と支払い情報を確認し、送信して課金を有効にします。"],
    ["API キーをコピーする", "API Keys に戻り、使いたいキーのコピーアイコンをクリックします。"],
    ["設定にキーを貼り付ける", "Panelwright の設定を開き、Google Gemini API Key にキーを貼り付けます。入力欄から離れると自動保存されます。"],
  ],
  usageTitle: "使い方の流れ",
  usageSteps: [
    ["URL を使うか画像をアップロード", "左のパネルに URL を貼り付けるか、Upload File をクリックしてローカルの PNG/JPG/WebP 画像を選びます。現在のバージョンは PDF に対応していません。"],
    ["チャプター情報を準備する", "画像をアップロードする場合は、漫画のタイトルとチャプター名を選ぶか入力し、画像ファイルを選んで Upload をクリックします。アプリがチャプターを作成して Reader を開きます。"],
    ["Start を押す", "AI BUILD-IN TRANSLATION の Start を押します。アプリが画像を読み込み、OCR、翻訳、レンダリングをページごとに行います。時間がかかる場合があります。"],
    ["結果を読む", "矢印ボタンまたはページストリップでページを移動します。完了したページにはレンダリングされた翻訳がすぐに表示されます。"],
    ["Repair Page", "選択できる枠がないテキストがある場合は、まず Repair Page を実行して、現在のページの OCR 枠の復元を試します。"],
    ["Vision AI", "Vision Fix をクリックし、直したい吹き出しや範囲をドラッグしてから Apply をクリックします。切り出した範囲だけを送り、AI が文脈を読んでページを再レンダリングします。"],
  ],
  readerViewText: "Fit height はページ全体をすばやく読むのに、Fit width は細部の確認に向いています。左右の矢印キーまたはページストリップでページを切り替えます。",
  settingsTitle: "Settings",
  settingsIntro: "入力欄を離れるか値を変更すると、設定は自動保存されます。保存ボタンは必要ありません。",
  settingsTexts: [
    "UI の言語を英語、タイ語、簡体字中国語、韓国語、日本語、ベトナム語から選びます。この値は localStorage でローカルに保存されます。",
    "Google AI Studio でコピーしたキーを貼り付けると、アプリが Gemini を呼び出せるようになります。",
    "漫画のページに印刷されている言語を選びます。OCR と AI 翻訳が正しく読めるよう、慎重に選んでください。",
    "タイ語や英語など、翻訳結果の言語を選びます。",
    "スキャンの言語やよくある OCR の誤りなど、OCR のヒントを追加します。",
    "チャプター固有のルール、キャラクター名、敬称、統一したい用語を追加します。",
    "翻訳のメインプロンプトです。既定の内容は短く、バックエンドの制約も適用されるため、通常は編集する必要はありません。",
    "漫画のスタイルに合わせて、文字サイズ、フィットモード、消去方法、縁取り、デバッグ表示を調整します。",
    "アプリは設定とチャプターを専用のアプリフォルダーに保存するため、フォルダーを選ぶ必要はありません。",
  ],
};

const VI: Translation = {
  helpLabel: "Trợ giúp",
  introTitle: "Bắt đầu với Panelwright",
  introText:
    "Hướng dẫn này gồm cách thiết lập API key, dịch từ URL hoặc ảnh tải lên, sửa bản dịch bằng Vision AI và các cài đặt quan trọng của ứng dụng.",
  tocUsage: "2. Quy trình",
  apiTitle: "Thiết lập Gemini API key",
  apiIntro: ["Mở ", " và làm theo các ảnh từ 1 đến 9. Sau đó dán key vào phần Cài đặt của ứng dụng."],
  apiSteps: [
    ["Mở Google AI Studio", `Truy cập ${H} và nhấp biểu tượng chìa khóa gần góc dưới bên trái để mở API keys.`],
    ["Tạo API key", "Trên trang API Keys, nhấp Create API key ở góc trên bên phải."],
    ["Đặt tên và chọn dự án", "Đặt tên key dễ nhận biết, rồi chọn một dự án có sẵn hoặc tạo dự án mới."],
    ["Xác nhận tạo key", "Kiểm tra tên key và dự án, rồi nhấp Create key."],
    ["Kiểm tra hạng thanh toán", "Nếu thấy Set up billing, dự án có thể chưa có hạn mức bạn cần. Hãy mở phần thiết lập thanh toán."],
    ["Thêm tài khoản thanh toán", "Chọn một tài khoản thanh toán có sẵn hoặc thêm tài khoản thanh toán mới."],
    ["Gửi thông tin thanh toán", "Xem lại thông tin liên hệ và thanh toán, rồi gửi để bật thanh toán."],
    ["Sao chép API key", "Quay lại API Keys và nhấp biểu tượng sao chép của key bạn muốn dùng."],
    ["Dán key vào Cài đặt", "Mở Cài đặt của Panelwright và dán key vào Google Gemini API Key. Ứng dụng tự lưu khi bạn rời ô nhập."],
  ],
  usageTitle: "Quy trình",
  usageSteps: [
    ["Dùng URL hoặc tải ảnh lên", "Bắt đầu bằng cách dán URL vào bảng bên trái, hoặc nhấp Upload File để chọn ảnh PNG/JPG/WebP trên máy. Phiên bản hiện tại chưa hỗ trợ PDF."],
    ["Chuẩn bị thông tin chương", "Khi tải ảnh lên, chọn hoặc nhập tên truyện và tên chương, chọn các tệp ảnh rồi nhấp Upload. Ứng dụng tạo chương và mở Reader."],
    ["Nhấn Start", "Nhấn Start trong AI BUILD-IN TRANSLATION. Ứng dụng tải hoặc đọc ảnh, chạy OCR, dịch và kết xuất từng trang. Việc này có thể mất thời gian."],
    ["Đọc kết quả", "Dùng các nút mũi tên hoặc dải trang để chuyển trang. Các trang đã xong hiển thị ngay bản dịch đã kết xuất."],
    ["Repair Page", "Nếu có chữ không có khung để chọn, hãy chạy Repair Page trước để ứng dụng thử khôi phục khung OCR của trang hiện tại."],
    ["Vision AI", "Nhấp Vision Fix, kéo chọn bóng thoại hoặc vùng cần sửa rồi nhấp Apply. Ứng dụng chỉ gửi vùng đã cắt để AI đọc ngữ cảnh và kết xuất lại trang."],
  ],
  readerViewText:
    "Fit height phù hợp để đọc nhanh cả trang. Fit width tốt hơn khi kiểm tra chi tiết. Dùng phím mũi tên trái/phải hoặc dải trang để đổi trang.",
  settingsTitle: "Settings",
  settingsIntro: "Cài đặt tự lưu khi bạn rời một ô hoặc thay đổi giá trị. Không cần nút Lưu riêng.",
  settingsTexts: [
    "Chọn tiếng Anh, tiếng Thái, tiếng Trung giản thể, tiếng Hàn, tiếng Nhật hoặc tiếng Việt cho giao diện. Ứng dụng lưu giá trị này cục bộ bằng localStorage.",
    "Dán key đã sao chép từ Google AI Studio để ứng dụng có thể gọi Gemini.",
    "Chọn ngôn ngữ in trên trang truyện. Hãy chọn cẩn thận để OCR và bản dịch AI đọc đúng trang.",
    "Chọn ngôn ngữ đầu ra của bản dịch, chẳng hạn tiếng Thái hoặc tiếng Anh.",
    "Thêm gợi ý cho OCR, như ngôn ngữ của bản scan hoặc các lỗi OCR thường gặp.",
    "Thêm quy tắc riêng cho chương, tên nhân vật, kính ngữ hoặc thuật ngữ cần giữ nhất quán.",
    "Prompt dịch chính. Thường bạn không cần sửa vì mặc định ngắn gọn và các ràng buộc phía backend vẫn được áp dụng.",
    "Điều chỉnh cỡ chữ, chế độ căn chữ, cách xóa chữ, viền chữ và lớp phủ debug cho từng phong cách truyện.",
    "Ứng dụng tự lưu cài đặt và các chương trong thư mục riêng của nó, nên bạn không cần chọn thư mục nào.",
  ],
};

export const MANUAL_TEXT: Record<UiLocale, ManualGuide> = {
  en: guide(EN),
  th: guide(TH),
  zh: guide(ZH),
  ko: guide(KO),
  ja: guide(JA),
  vi: guide(VI),
};

export function manualText(locale: unknown): ManualGuide {
  return MANUAL_TEXT[normalizeLocale(locale)];
}
